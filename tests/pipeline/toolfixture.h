#pragma once

#include "pipeline/conversion.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What the pipeline's suites convert with: a temporary folder that holds a
// link to the real G'MIC ("tool"), the runs' private folder ("private") and
// a photo-like input of 97 x 61 pixels. A suite derives from it beside
// QObject and sets it up in its initTestCase().
class ToolFixture
{
protected:
    QTemporaryDir m_dir;
    QString m_toolFolder; // holds a link to the real G'MIC
    QString m_tempFolder;
    QString m_input;

    // Makes the folders, the link and the input; says what failed.
    bool setUpTool();

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Everything in the private folder, hidden entries too.
    QStringList privateFolderEntries() const;

    // A folder whose "gmic" is a shell script standing in for the tool.
    QString standIn(const QString &name, const QByteArray &script);

    pipeline::ConversionJob job(const QString &input, const QString &output,
                                pipeline::Effect effect = pipeline::Effect::Simple,
                                int scale = 5) const;
};

// The line of stars that closes every run's frame in the log.
inline const QString Stars = QString(34, QLatin1Char('*'));

// How far apart two pictures of one size are: the mean over the pixels of
// the largest difference in a colour channel.
double distance(const QImage &a, const QImage &b);

bool isOpaque(const QImage &image);

bool isHeifName(const QString &file);

// The picture in a file as a viewer shows it, decoded by others than the
// program: libheif for HEIF; Qt, turned by the EXIF tag Qt's WebP reader
// leaves out, for a WebP named "turned.webp" (EXIF orientation 6).
QImage viewed(const QString &file);

// Runs ImageMagick's convert; whether it succeeded.
bool magick(const QStringList &arguments);
