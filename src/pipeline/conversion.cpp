#include "conversion.h"

#include "files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <unistd.h>

namespace pipeline {

namespace {

// The format an output name asks for, when it is not the tool's own PNG.
QByteArray reencodedFormat(const QString &output)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg"))
        return QByteArrayLiteral("jpeg");
    if (suffix == QStringLiteral("bmp"))
        return QByteArrayLiteral("bmp");
    return {};
}

// A name for the input that the tool reads as it stands: the path itself,
// or a link to it in the private folder.
class ToolInput
{
public:
    ToolInput(const QString &input, const QString &tempFolder) : m_path(input)
    {
        if (isPlainForTool(input))
            return;
        QString suffix = QFileInfo(input).suffix().toLower();
        if (!isPlainForTool(suffix))
            suffix.clear();
        const QString alias = tempFolder + QStringLiteral("/input") +
                              (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        QFile::remove(alias);
        if (QFile::link(input, alias)) {
            m_path = alias;
            m_alias = alias;
        }
    }
    ~ToolInput()
    {
        if (!m_alias.isEmpty())
            QFile::remove(m_alias);
    }
    ToolInput(const ToolInput &) = delete;
    ToolInput &operator=(const ToolInput &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    QString m_alias;
};

} // namespace

QString toolProgram(const QString &toolFolder)
{
    return toolFolder + QStringLiteral("/gmic");
}

QByteArray encodeOpaque(const QString &pngFile, const QByteArray &format)
{
    QImageReader reader(pngFile, "png");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    image = std::move(image).convertToFormat(QImage::Format_RGB888);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return bytes;
}

bool convertImage(const ConversionJob &job, CommandLog &log)
{
    // A result left from an earlier run must not be taken for this one's.
    QString result = job.tempFolder + QStringLiteral("/kelpixel.png");
    if (QFileInfo::exists(result))
        QFile::remove(result);
    result = uniqueFileName(result);

    const ToolInput input(job.input, job.tempFolder);
    const ToolCommand command = makeToolCommand(job.effect, job.scale, input.path(), result);
    log.clear();
    log.addLine(command.commandLine);
    runCaptured(toolProgram(job.toolFolder), command, job.toolFolder, log);

    if (!QFileInfo::exists(result))
        return false;
    const QByteArray format = reencodedFormat(job.output);
    PlaceResult placed = PlaceResult::Failed;
    if (format.isEmpty()) {
        placed = moveWithoutReplacing(result, job.output);
    } else {
        const QByteArray bytes = encodeOpaque(result, format);
        if (!bytes.isEmpty())
            placed = writeNewFile(job.output, bytes);
        if (placed == PlaceResult::Placed)
            QFile::remove(result);
    }
    // Otherwise the result stays where the tool put it; the next run
    // clears it away.
    return placed == PlaceResult::Placed;
}

} // namespace pipeline
