#include "conversion.h"

#include "files.h"
#include "toolinput.h"

#include "imagelist/imagefiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

} // namespace

QString toolProgram(const QString &toolFolder)
{
    return toolFolder + QStringLiteral("/gmic");
}

QByteArray encodeOpaque(const QString &pngFile, const QByteArray &format)
{
    // Past Qt's default guard for large results, within the memory at hand.
    std::variant<QImage, QString> read = imagelist::readImage(pngFile);
    if (!std::holds_alternative<QImage>(read))
        return {};
    QImage image = std::move(std::get<QImage>(read));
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

bool convertImage(const ConversionJob &job, CommandLog &log, QString *storedAs)
{
    // A result left from an earlier run must not be taken for this one's.
    QString result = job.tempFolder + QStringLiteral("/kelpixel.png");
    if (QFileInfo::exists(result))
        QFile::remove(result);
    result = uniqueFileName(result);

    const ToolInput input(job.input, job.tempFolder);
    if (!input.isReady()) {
        log.clear();
        log.addLine(job.input + QStringLiteral(": ") + input.error());
        return false;
    }
    const ToolCommand command = makeToolCommand(job.effect, job.scale, input.path(), result);
    log.clear();
    log.addLine(command.commandLine);
    runCaptured(toolProgram(job.toolFolder), command, job.toolFolder, log);

    QString stored;
    if (QFileInfo::exists(result)) {
        const QByteArray format = reencodedFormat(job.output);
        if (format.isEmpty()) {
            stored = moveToFreeName(result, job.output);
        } else {
            const QByteArray bytes = encodeOpaque(result, format);
            if (!bytes.isEmpty())
                stored = writeToFreeName(bytes, job.output);
        }
    }
    // Nothing of this run stays behind: not a result that could not be
    // stored, nor frame files.
    removeResultAndFrames(result);
    if (storedAs)
        *storedAs = stored;
    return !stored.isEmpty();
}

} // namespace pipeline
