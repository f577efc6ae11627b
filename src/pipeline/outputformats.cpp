/*
 * Keeps one constant table of result formats and searches it, ignoring case, by name or by file
 * suffix. Callers get a span or pointers into the table itself, so they own nothing and must not
 * free it.
 */
#include "outputformats.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace pipeline {

namespace {

using namespace Qt::Literals::StringLiterals;

// The four flags are, in order, toolWrites, keepsAlpha, takesQuality and holdsMetadata; swapped
// ones still compile. PNG stays first, as DefaultFormat expects.
const std::array<OutputFormat, 5> Formats = {{
    {"PNG"_L1, "png"_L1, {}, "png", true, true, false, true},
    {"JPG"_L1, "jpg"_L1, "jpeg"_L1, "jpeg", false, false, true, true},
    {"BMP"_L1, "bmp"_L1, {}, "bmp", false, false, false, false},
    {"WEBP"_L1, "webp"_L1, {}, "webp", false, true, true, true},
    {"TIFF"_L1, "tiff"_L1, "tif"_L1, "tiff", false, true, false, true},
}};

} // namespace

std::span<const OutputFormat> outputFormats()
{
    return Formats;
}

QStringList outputFormatNames()
{
    QStringList names;
    for (const OutputFormat &format : Formats)
        names << format.name;
    return names;
}

const OutputFormat *findOutputFormat(QStringView name)
{
    const auto found = std::find_if(Formats.begin(), Formats.end(), [name](const auto &format) {
        // Without the isEmpty() test an empty name would equal PNG's empty alias and find PNG.
        return name.compare(format.name, Qt::CaseInsensitive) == 0 ||
               (!format.alias.isEmpty() && name.compare(format.alias, Qt::CaseInsensitive) == 0);
    });
    return found == Formats.end() ? nullptr : &*found;
}

const OutputFormat *outputFormatOfFile(const QString &path)
{
    // Only what follows the last dot counts: "a.png.JPEG" gives "JPEG", which finds the JPG row by
    // its alias.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return nullptr;
    const auto found = std::find_if(Formats.begin(), Formats.end(), [&suffix](const auto &format) {
        return suffix.compare(format.extension, Qt::CaseInsensitive) == 0 ||
               (!format.alias.isEmpty() && suffix.compare(format.alias, Qt::CaseInsensitive) == 0);
    });
    return found == Formats.end() ? nullptr : &*found;
}

} // namespace pipeline
