#include "conversion.h"

#include "areas.h"
#include "outputfiles.h"
#include "outputformats.h"
#include "toolinput.h"
#include "toolworker.h"

#include "imagelist/imagefiles.h"
#include "metadata/camerainformation.h"
#include "platform/oserror.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>

#include <unistd.h>

namespace pipeline {

namespace {

// The format an output name asks for, when it is not the tool's own PNG.
QByteArray reencodedFormat(const QString &output)
{
    const OutputFormat *format = outputFormatOfFile(output);
    return format && !format->toolWrites ? format->encoding : QByteArray();
}

// The format Qt's writer `encoding` stands for; PNG for one not listed.
const OutputFormat &encodedAs(const QByteArray &encoding)
{
    const auto formats = outputFormats();
    const auto found = std::find_if(formats.begin(), formats.end(), [&](const auto &format) {
        return format.encoding == encoding;
    });
    return found == formats.end() ? formats.front() : *found;
}

} // namespace

QString toolProgram(const QString &toolFolder)
{
    return toolFolder + QStringLiteral("/gmic");
}

namespace {

// The picture as the format holds it: see encodeResult().
QImage preparedForFormat(QImage image, const QByteArray &format)
{
    if (image.hasAlphaChannel() && encodedAs(format).keepsAlpha)
        return std::move(image).convertToFormat(QImage::Format_ARGB32);
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    return std::move(image).convertToFormat(QImage::Format_RGB888);
}

QByteArray encoded(const QImage &image, const QByteArray &format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (encodedAs(format).takesQuality)
        writer.setQuality(std::clamp(quality, 1, 100));
    if (format == "tiff")
        writer.setCompression(1); // LZW: lossless and smaller, as every reader takes it
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QByteArray encodeResult(const QString &pngFile, const QByteArray &format, int quality,
                        const metadata::ColourProfile &profile)
{
    // Past Qt's default guard for large results, within the memory at hand.
    std::variant<QImage, QString> read = imagelist::readImage(pngFile);
    if (!std::holds_alternative<QImage>(read))
        return {};
    QImage image = std::move(std::get<QImage>(read));
    // The profile travels where the format holds one and Qt can write it
    // (every format here holds RGB); else the colours become sRGB.
    if (encodedAs(format).holdsMetadata) {
        if (const QColorSpace carried = profile.colorSpace(); carried.isValid()) {
            QImage prepared = preparedForFormat(std::move(image), format);
            prepared.setColorSpace(carried);
            return encoded(prepared, format, quality);
        }
    }
    if (!profile.isEmpty()) {
        QImage srgb = profile.toSrgb(image);
        if (!srgb.isNull())
            image = std::move(srgb);
    }
    QImage prepared = preparedForFormat(std::move(image), format);
    prepared.setColorSpace({}); // what the tool's PNG may say is not the input's
    return encoded(prepared, format, quality);
}

namespace {

// The tool's own formats a job can ask for: PNG, and for a preview of an
// opaque picture the PPM that is written in a fraction of the time.
bool asksForPpm(const QString &output)
{
    return output.endsWith(QStringLiteral(".ppm"), Qt::CaseInsensitive);
}

// True when the file is a binary PPM holding every pixel its header counts.
bool isWholePpm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "P6", then width, height and largest value, each after blanks; one
    // blank ends the header.
    const QByteArray head = file.read(64);
    if (!head.startsWith("P6"))
        return false;
    qsizetype at = 2;
    qint64 numbers[3] = {};
    for (qint64 &number : numbers) {
        const qsizetype begin = at;
        while (at < head.size() && QByteArrayView(" \t\r\n").contains(head[at]))
            ++at;
        const qsizetype digits = at;
        while (at < head.size() && head[at] >= '0' && head[at] <= '9' && at - digits < 9)
            number = number * 10 + (head[at++] - '0');
        if (at == begin || at == digits || at >= head.size())
            return false;
    }
    if (numbers[2] <= 0 || numbers[2] > 65535)
        return false;
    const qint64 sampleBytes = numbers[2] > 255 ? 2 : 1;
    return file.size() == at + 1 + numbers[0] * numbers[1] * 3 * sampleBytes;
}

} // namespace

bool isWholeResult(const QString &path)
{
    return asksForPpm(path) ? isWholePpm(path) : isWholePng(path);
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
    run.result = job.tempFolder + QStringLiteral("/kelpixel") + job.tag +
                 (asksForPpm(job.output) ? QStringLiteral(".ppm") : QStringLiteral(".png"));
    if (QFileInfo::exists(run.result))
        QFile::remove(run.result);
    run.result = uniqueFileName(run.result);
    const ToolInput input = prepareToolInput(job.input, job.tempFolder, job.tag);
    run.alias = input.made;
    if (!input.isReady()) {
        run.failure = input.error;
        return run;
    }
    // Blocks in pixels, and areas, are laid on the picture as the tool
    // reads it: upright, as the list shows it (see ToolInput).
    QSize picture;
    if (job.blockSize > 0 || !job.areas.isEmpty()) {
        QImageReader reader(input.path);
        picture = reader.size();
        if (!picture.isValid()) {
            run.failure = reader.errorString();
            return run;
        }
    }
    const QList<QRect> areas = clipAreas(job.areas, picture);
    if (!job.areas.isEmpty() && areas.isEmpty()) {
        // Neither the whole picture nor none of it is what was asked for.
        //: Why a picture failed: none of the parts of it to pixelate lies on it.
        run.failure = Conversion::tr("no area to pixelate lies on the picture");
        return run;
    }
    run.command = makeToolCommand(job.effect, job.scale, input.path, run.result,
                                  {.simpleFactor = job.simpleFactor,
                                   .simpleFactorY = job.simpleFactorY,
                                   .mayBeTransparent = input.mayBeTransparent,
                                   .blockSize = job.blockSize,
                                   .picture = picture,
                                   .areas = areas,
                                   .whole = job.wholePicture});
    return run;
}

void discardRun(const PreparedRun &run)
{
    removeResultAndFrames(run.result);
    if (!run.alias.isEmpty())
        QFile::remove(run.alias);
}

namespace {

// The tool's PNG as it stands, with the input's profile added when the
// PNG's kind of pixels is the profile's; else with its colours in sRGB.
QByteArray storedPng(const QString &pngFile, const metadata::ColourProfile &profile)
{
    QFile file(pngFile);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray carrying = metadata::pngWithColourProfile(file.readAll(), profile);
        if (!carrying.isEmpty())
            return carrying;
    }
    return encodeResult(pngFile, "png", 0, profile);
}

ConversionResult placeResult(const ConversionJob &job, const PreparedRun &run, bool toolSucceeded,
                             const QString &toolMessage)
{
    ConversionResult outcome;
    if (!QFileInfo::exists(run.result) || !toolSucceeded || !isWholeResult(run.result)) {
        // Half a file from a tool that failed is no picture.
        outcome.failure =
            //: Why a picture failed: the tool left no picture behind.
            toolSucceeded || toolMessage.isEmpty() ? Conversion::tr("no result") : toolMessage;
        return outcome;
    }
    const QByteArray format = reencodedFormat(job.output);
    const metadata::ColourProfile profile =
        job.keepsColourProfile ? metadata::readColourProfile(job.input) : metadata::ColourProfile();
    // A BMP holds no such entries.
    const metadata::CameraInformation camera =
        job.keepsCameraInformation && encodedAs(format).holdsMetadata
            ? metadata::readCameraInformation(job.input)
            : metadata::CameraInformation();
    // Where the output's name was taken meanwhile: the next free name, or
    // no result at all.
    const bool numbered = job.takenNames == TakenNames::AddNumber;
    PlaceResult placed = PlaceResult::Failed;
    int error = 0;
    if (format.isEmpty() && (asksForPpm(job.output) || (profile.isEmpty() && camera.isEmpty()))) {
        if (numbered)
            outcome.storedAs = moveToFreeName(run.result, job.output, &error);
        else
            placed = moveWithoutReplacing(run.result, job.output, &error);
    } else {
        QByteArray bytes = format.isEmpty()
                               ? storedPng(run.result, profile)
                               : encodeResult(run.result, format, job.quality, profile);
        if (bytes.isEmpty()) {
            outcome.failure = Conversion::tr("could not store: the result cannot be encoded");
            return outcome;
        }
        if (!camera.isEmpty()) {
            bytes = metadata::withCameraInformation(bytes, camera);
            if (bytes.isEmpty()) {
                outcome.failure = Conversion::tr(
                    "could not store: the date and camera information cannot be written");
                return outcome;
            }
        }
        if (numbered)
            outcome.storedAs = writeToFreeName(bytes, job.output, &error);
        else
            placed = writeNewFile(job.output, bytes, &error);
    }
    if (placed == PlaceResult::Placed)
        outcome.storedAs = job.output;
    if (placed == PlaceResult::NameTaken) {
        outcome.skipped = true;
        outcome.failure = OutputNames::takenReason(job.output);
        return outcome;
    }
    outcome.stored = !outcome.storedAs.isEmpty();
    if (!outcome.stored) {
        //: Why a picture failed; %1 is the system's reason (a full disk, a name too long).
        const QString withReason =
            Conversion::tr("could not store: the destination cannot be written: %1");
        outcome.failure = error == 0
                              ? Conversion::tr("could not store: the destination cannot be written")
                              : withReason.arg(platform::systemErrorMessage(error));
    }
    return outcome;
}

} // namespace

ConversionResult storeResult(const ConversionJob &job, const PreparedRun &run, bool toolSucceeded,
                             const QString &toolMessage)
{
    if (!run.alias.isEmpty())
        QFile::remove(run.alias);
    ConversionResult outcome = placeResult(job, run, toolSucceeded, toolMessage);
    // Nothing of the run stays: not a result that could not be stored, nor
    // the frame files of a tool that read several frames.
    removeResultAndFrames(run.result);
    return outcome;
}

Conversion::Conversion(QObject *parent) : QObject(parent), m_run(m_log)
{
    connect(&m_preparing, &QFutureWatcher<PreparedRun>::finished, this, [this] {
        m_prepared = m_preparing.result();
        if (m_stopping) {
            discardRun(m_prepared);
            end({.stopped = true});
            return;
        }
        if (!m_prepared.failure.isEmpty()) {
            discardRun(m_prepared);
            m_log.addLine(m_job.input + QStringLiteral(": ") + m_prepared.failure);
            end({.failure = m_prepared.failure});
            return;
        }
        m_log.addLine(m_prepared.command.commandLine);
        runTool();
    });
    connect(&m_run, &CapturedRun::finished, this,
            [this] { toolFinished(m_run.succeeded(), m_run.failureReason()); });
    connect(&m_storing, &QFutureWatcher<ConversionResult>::finished, this,
            [this] { end(m_storing.result()); });
}

Conversion::~Conversion()
{
    if (m_inWorker)
        m_worker->abort();
    m_run.stop();
    if (m_preparing.isRunning()) {
        m_preparing.waitForFinished();
        discardRun(m_preparing.result());
    }
    m_storing.waitForFinished();
}

void Conversion::setWorker(ToolWorker *worker)
{
    Q_ASSERT(!m_running);
    if (m_worker)
        m_worker->disconnect(this);
    m_worker = worker;
    if (m_worker)
        connect(m_worker, &ToolWorker::finished, this, &Conversion::workerFinished);
}

void Conversion::runTool()
{
    m_inWorker = m_worker && m_worker->isAvailable();
    if (m_inWorker) {
        if (m_job.timeLimit.count() > 0)
            m_worker->setTimeLimit(m_job.timeLimit);
        m_worker->run(m_prepared.command, m_log);
    } else
        m_run.start(toolProgram(m_job.toolFolder), m_prepared.command, m_job.toolFolder,
                    m_job.environment);
}

void Conversion::workerFinished(const WorkerOutcome &outcome)
{
    if (!m_inWorker)
        return; // another conversion's run
    m_inWorker = false;
    using Kind = WorkerOutcome::Kind;
    if (outcome.kind == Kind::Unavailable && !m_stopping)
        return m_run.start(toolProgram(m_job.toolFolder), m_prepared.command, m_job.toolFolder,
                           m_job.environment);
    toolFinished(outcome.kind == Kind::Succeeded, outcome.message);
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
    if (m_inWorker)
        m_worker->abort();
    m_run.stop();
}

void Conversion::toolFinished(bool succeeded, const QString &message)
{
    if (m_stopping) {
        discardRun(m_prepared);
        end({.stopped = true});
        return;
    }
    m_storing.setFuture(QtConcurrent::run(storeResult, m_job, m_prepared, succeeded, message));
}

void Conversion::end(const ConversionResult &result)
{
    m_running = false;
    m_stopping = false;
    Q_EMIT finished(result);
}

} // namespace pipeline
