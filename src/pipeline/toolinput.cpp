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
    return facts.severalFrames || facts.oriented || facts.cmyk || facts.deep;
}

// Writes the picture as the tool should see it; an error message or nothing.
QString writeCopy(const QString &input, const QString &copy)
{
    std::variant<QImage, QString> read = imagelist::readImage(input);
    if (const QString *error = std::get_if<QString>(&read))
        return *error;
    QImage &image = std::get<QImage>(read);
    image = std::move(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                     : QImage::Format_RGB32);
    QFile::remove(copy);
    QImageWriter writer(copy, "png");
    writer.setQuality(80); // the lightest compression: the copy lives for one run
    if (!writer.write(image)) {
        QFile::remove(copy);
        return writer.errorString();
    }
    return {};
}

} // namespace

ToolInput::ToolInput(const QString &input, const QString &privateFolder)
{
    // Only pictures the list took get here, so one that no longer reads
    // (changed meanwhile, or now too large for the memory at hand) is not
    // handed on: the tool would misread it or drive the machine into swap.
    const std::variant<imagelist::ImageFacts, QString> probed = imagelist::probeImage(input);
    if (const QString *error = std::get_if<QString>(&probed)) {
        m_error = *error;
        return;
    }
    if (needsCopy(std::get<imagelist::ImageFacts>(probed))) {
        const QString copy = privateFolder + QStringLiteral("/input.png");
        m_error = writeCopy(input, copy);
        if (m_error.isEmpty()) {
            m_path = copy;
            m_made = copy;
            m_copy = true;
        }
        return;
    }

    m_path = input;
    if (isPlainForTool(input))
        return;
    QString suffix = QFileInfo(input).suffix().toLower();
    if (!isPlainForTool(suffix))
        suffix.clear();
    const QString alias = privateFolder + QStringLiteral("/input") +
                          (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QFile::remove(alias);
    if (QFile::link(input, alias)) {
        m_path = alias;
        m_made = alias;
    }
}

ToolInput::~ToolInput()
{
    if (!m_made.isEmpty())
        QFile::remove(m_made);
}

} // namespace pipeline
