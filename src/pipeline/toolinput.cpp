#include "toolinput.h"

#include "toolcommand.h"

#include "imagelist/imagefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace pipeline {

namespace {

bool needsCopy(const imagelist::ImageFacts &facts)
{
    return facts.severalFrames || facts.oriented || facts.cmyk || facts.deep || facts.bmpVariant ||
           facts.endsEarly || facts.toolMisreads;
}

// Writes the picture as the tool should see it, named `base` and the
// extension of its form, into `copy`; an error message or nothing.
QString writeCopy(const QString &input, const QString &base, QString &copy, bool &alpha)
{
    std::variant<QImage, QString> read = imagelist::readImage(input);
    if (const QString *error = std::get_if<QString>(&read))
        return *error;
    QImage &image = std::get<QImage>(read);
    // The copy lives for one run. The tool reads a 24-bit BMP fastest (a
    // quarter faster than a PNG of the lightest compression) but not its
    // alpha, so a picture with transparency goes as PNG.
    alpha = image.hasAlphaChannel();
    image = std::move(image).convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    copy = base + (alpha ? QStringLiteral(".png") : QStringLiteral(".bmp"));
    QFile::remove(copy);
    QImageWriter writer(copy, alpha ? "png" : "bmp");
    writer.setQuality(80); // for PNG, the lightest compression
    if (!writer.write(image)) {
        QFile::remove(copy);
        return writer.errorString();
    }
    return {};
}

} // namespace

ToolInput prepareToolInput(const QString &input, const QString &privateFolder, const QString &tag)
{
    ToolInput prepared;
    const std::variant<imagelist::ImageFacts, QString> probed = imagelist::probeImage(input);
    if (const QString *error = std::get_if<QString>(&probed)) {
        prepared.error = *error;
        return prepared;
    }
    const imagelist::ImageFacts &facts = std::get<imagelist::ImageFacts>(probed);
    prepared.mayBeTransparent = facts.mayBeTransparent;
    if (needsCopy(facts)) {
        QString copy;
        prepared.error = writeCopy(input, privateFolder + QStringLiteral("/input") + tag, copy,
                                   prepared.mayBeTransparent);
        if (prepared.error.isEmpty()) {
            prepared.path = copy;
            prepared.made = copy;
        }
        return prepared;
    }

    prepared.path = input;
    if (isPlainForTool(input))
        return prepared;
    QString suffix = QFileInfo(input).suffix().toLower();
    if (!isPlainForTool(suffix))
        suffix.clear();
    const QString alias = privateFolder + QStringLiteral("/input") + tag +
                          (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QFile::remove(alias);
    if (QFile::link(input, alias)) {
        prepared.path = alias;
        prepared.made = alias;
    }
    return prepared;
}

} // namespace pipeline
