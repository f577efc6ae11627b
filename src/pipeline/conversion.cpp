#include "conversion.h"

#include "files.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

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
// or a link to it in the private folder, given in `alias`.
QString toolInputPath(const QString &input, const QString &tempFolder, QString &alias)
{
    if (isPlainForTool(input))
        return input;
    QString suffix = QFileInfo(input).suffix().toLower();
    if (!isPlainForTool(suffix))
        suffix.clear();
    const QString link = tempFolder + QStringLiteral("/input") +
                         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QFile::remove(link);
    if (!QFile::link(input, link))
        return input;
    alias = link;
    return link;
}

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

bool isWholePng(const QString &path)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    static constexpr char closing[] = "\0\0\0\0IEND\xae\x42\x60\x82";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8 + 12)
        return false;
    if (file.read(8) != QByteArrayView(signature, 8))
        return false;
    return file.seek(file.size() - 12) && file.read(12) == QByteArrayView(closing, 12);
}

PreparedRun prepareRun(const ConversionJob &job)
{
    PreparedRun run;
    // A result left from an earlier run must not be taken for this one's.
    run.result = job.tempFolder + QStringLiteral("/kelpixel.png");
    if (QFileInfo::exists(run.result))
        QFile::remove(run.result);
    run.result = uniqueFileName(run.result);
    const QString input = toolInputPath(job.input, job.tempFolder, run.alias);
    run.command = makeToolCommand(job.effect, job.scale, input, run.result);
    return run;
}

void discardRun(const PreparedRun &run)
{
    QFile::remove(run.result);
    if (!run.alias.isEmpty())
        QFile::remove(run.alias);
}

ConversionResult storeResult(const ConversionJob &job, const PreparedRun &run, bool toolSucceeded,
                             const QString &toolMessage)
{
    ConversionResult outcome;
    if (!run.alias.isEmpty())
        QFile::remove(run.alias);
    if (!QFileInfo::exists(run.result)) {
        outcome.failure =
            toolSucceeded || toolMessage.isEmpty() ? QStringLiteral("no result") : toolMessage;
        return outcome;
    }
    if (!toolSucceeded || !isWholePng(run.result)) {
        // Half a file from a tool that failed is no picture.
        QFile::remove(run.result);
        outcome.failure =
            toolSucceeded || toolMessage.isEmpty() ? QStringLiteral("no result") : toolMessage;
        return outcome;
    }

    const QByteArray format = reencodedFormat(job.output);
    PlaceResult placed = PlaceResult::Failed;
    if (format.isEmpty()) {
        placed = moveWithoutReplacing(run.result, job.output);
    } else {
        const QByteArray bytes = encodeOpaque(run.result, format);
        if (bytes.isEmpty()) {
            QFile::remove(run.result);
            outcome.failure = QStringLiteral("could not store: the result cannot be encoded");
            return outcome;
        }
        placed = writeNewFile(job.output, bytes);
        if (placed == PlaceResult::Placed)
            QFile::remove(run.result);
    }
    // Otherwise the result stays where the tool put it; the next run
    // clears it away.
    outcome.stored = placed == PlaceResult::Placed;
    if (placed == PlaceResult::NameTaken)
        outcome.failure = QStringLiteral("could not store: the name is taken");
    else if (placed == PlaceResult::Failed)
        outcome.failure = QStringLiteral("could not store: the destination cannot be written");
    return outcome;
}

Conversion::Conversion(QObject *parent) : QObject(parent), m_run(m_log)
{
    connect(&m_preparing, &QFutureWatcher<PreparedRun>::finished, this, [this] {
        m_prepared = m_preparing.result();
        if (m_stopping) {
            discardRun(m_prepared);
            end({false, true, {}});
            return;
        }
        m_log.addLine(m_prepared.command.commandLine);
        m_run.start(toolProgram(m_job.toolFolder), m_prepared.command, m_job.toolFolder,
                    m_job.environment);
    });
    connect(&m_run, &CapturedRun::finished, this, &Conversion::toolFinished);
    connect(&m_storing, &QFutureWatcher<ConversionResult>::finished, this,
            [this] { end(m_storing.result()); });
}

Conversion::~Conversion()
{
    m_run.stop();
    if (m_preparing.isRunning()) {
        m_preparing.waitForFinished();
        discardRun(m_preparing.result());
    }
    m_storing.waitForFinished();
}

void Conversion::start(const ConversionJob &job)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_stopping = false;
    m_job = job;
    m_log.clear();
    m_prepared = {};
    m_preparing.setFuture(QtConcurrent::run(prepareRun, job));
}

void Conversion::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    m_run.stop();
}

void Conversion::toolFinished()
{
    if (m_stopping) {
        discardRun(m_prepared);
        end({false, true, {}});
        return;
    }
    m_storing.setFuture(QtConcurrent::run(storeResult, m_job, m_prepared, m_run.succeeded(),
                                          m_log.lastOutputLine()));
}

void Conversion::end(const ConversionResult &result)
{
    m_running = false;
    m_stopping = false;
    Q_EMIT finished(result);
}

bool convertImage(const ConversionJob &job, CommandLog &log, ConversionResult *result)
{
    Conversion conversion;
    ConversionResult outcome;
    QEventLoop loop;
    QObject::connect(&conversion, &Conversion::finished, &loop,
                     [&](const ConversionResult &finished) {
                         outcome = finished;
                         loop.quit();
                     });
    conversion.start(job);
    loop.exec();
    log = conversion.log();
    if (result)
        *result = outcome;
    return outcome.stored;
}

} // namespace pipeline
