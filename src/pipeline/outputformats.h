#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <span>

namespace pipeline {

// A format a result can take. The tool always writes PNG; every other
// format is the tool's PNG encoded again by Qt (see encodeResult()).
struct OutputFormat
{
    QLatin1StringView name;      // as the window lists it and settings.ini stores it
    QLatin1StringView extension; // of a result's name
    QLatin1StringView alias;     // another extension taken for it, and its other name; may be empty
    QByteArray encoding;         // Qt's writer for it
    bool toolWrites;             // the tool's own output, stored as it stands
    bool keepsAlpha;             // else flattened onto white
    bool takesQuality;           // a quality from 1 to 100
    bool holdsMetadata;          // a colour profile and camera entries
};

// What a result is stored as when nothing says otherwise.
inline constexpr QLatin1StringView DefaultFormat("PNG"); // the first of outputFormats()
inline constexpr int DefaultQuality = 90;

// Every format, in the order the window lists them; PNG first.
std::span<const OutputFormat> outputFormats();
// Their names, in that order.
QStringList outputFormatNames();
// The format `name` or its alias names, in either case ("jpg", "JPEG");
// none for anything else.
const OutputFormat *findOutputFormat(QStringView name);
// The format a result's file name asks for by its extension or alias;
// none for anything else.
const OutputFormat *outputFormatOfFile(const QString &path);

} // namespace pipeline
