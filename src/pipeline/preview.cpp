#include "preview.h"

#include "areas.h"
#include "outputfiles.h"
#include "previewregion.h"
#include "toolworker.h"

#include "imagelist/imagefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent>

namespace pipeline {

namespace {

// How long a step of the slider may go on computing once a newer one waits:
// long enough for most steps to be shown while the slider moves, short
// enough that a slow one (Quadtree at large scales) does not hold up the
// newest. On a busy machine every step takes longer: three times the last
// step's time counts as usual.
constexpr qint64 PatienceWithAStep = 1000;

// How long the worker may take over a step before it counts as hung and is
// replaced: a few times the slowest step it has finished, and never less
// than a few times what the slowest steps take on a picture of that size
// on a busy machine (measured: Simple at 100 on a reduced copy of a large
// photo, whose blocks are smaller than a pixel, 3 s for 600 x 450; Quadtree
// at 100 about a microsecond a pixel). Three such steps in a row leave the
// preview to the command-line tool.
qint64 workerPatience(QSize size, qint64 slowestStep)
{
    constexpr qint64 Base = 8000;       // ms
    constexpr qint64 PixelsPerMs = 250; // four microseconds a pixel
    const qint64 pixels = qint64(size.width()) * size.height();
    return std::max(4 * slowestStep, Base + pixels / PixelsPerMs);
}

// 8 bits a channel or fewer, and no transparency.
bool isOpaque8Bit(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_Grayscale8:
        return true;
    default:
        return false;
    }
}

// The picture as a viewer shows it, through the profile its colours have.
QImage shownThrough(const metadata::ColourProfile &profile, QImage image)
{
    if (profile.isEmpty())
        return image;
    QImage shown = profile.toSrgb(image);
    return shown.isNull() ? image : shown;
}

// Writes what the tool is to read at every step of the slider into a new
// file: a PPM, read at once, or a PNG (for transparency), written fast.
void writeForTool(QImage image, const QString &folder, ReducedCopy &copy)
{
    copy.opaque = !image.hasAlphaChannel();
    const QString file =
        uniqueFileName(folder + QStringLiteral("/preview-source.") +
                       (copy.opaque ? QStringLiteral("ppm") : QStringLiteral("png")));
    QImageWriter writer(file, copy.opaque ? "ppm" : "png");
    writer.setCompression(1);
    if (!writer.write(image)) {
        copy.error = writer.errorString();
        return;
    }
    copy.file = file;
    copy.picture = shownThrough(copy.profile, std::move(image));
}

// Brings a picture decoded whole down to the copy's size, and writes it.
void reduceAndWrite(QImage image, const QString &folder, ReducedCopy &copy)
{
    if (image.size() != copy.size) {
        // Qt shrinks palette pictures of 1 bit a pixel into the default
        // black and white: give it their colours first.
        if (image.colorCount() > 0)
            image = std::move(image).convertToFormat(
                image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image = image.scaled(copy.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    copy.factor = double(copy.original.width()) / image.width();
    writeForTool(std::move(image), folder, copy);
}

// A picture that Qt's reader does not show as viewers do (HEIC, AVIF, a
// WebP turned by its EXIF tag) comes whole and upright from the list's own
// decoder, with its refusals. The tool reads the copy also when the picture
// fits: it could not read the file as it is, and so it is decoded once.
QImage decodedByTheList(ReducedCopy &copy)
{
    std::variant<QImage, QString> read = imagelist::readImage(copy.source);
    if (const QString *error = std::get_if<QString>(&read)) {
        copy.error = *error;
        return {};
    }
    copy.original = std::get<QImage>(read).size();
    return std::move(std::get<QImage>(read));
}

// What the cut for `region` is, from the picture's size; false when the
// region lies outside it.
bool placeCut(ReducedCopy &copy)
{
    const RegionCut cut =
        cutForRegion(copy.effect, copy.scale, copy.region, copy.original, copy.blockSize);
    if (cut.cut.isEmpty() || !copy.original.isValid())
        return false;
    copy.cut = cut.cut;
    copy.size = cut.cut.size();
    copy.factor = cut.factorX;
    copy.factorY = cut.factorY;
    return true;
}

QString changedMessage()
{
    //: Why the preview failed: the file changed after its size was read.
    return Preview::tr("The picture has changed.");
}

} // namespace

QSize previewSize(QSize original, QSize area)
{
    if (!original.isValid() || area.isEmpty() ||
        (original.width() <= area.width() && original.height() <= area.height()))
        return original;
    return original.scaled(area, Qt::KeepAspectRatio).expandedTo({1, 1});
}

ReducedCopy makeReducedCopy(const QString &source, QSize area, const QString &folder)
{
    ReducedCopy copy;
    copy.source = source;
    copy.profile = metadata::readColourProfile(source);
    if (imagelist::needsOwnDecoder(source)) {
        QImage image = decodedByTheList(copy);
        if (image.isNull())
            return copy;
        copy.size = previewSize(copy.original, area);
        reduceAndWrite(std::move(image), folder, copy);
        return copy;
    }
    QImageReader reader(source);
    reader.setAutoTransform(true);
    if (QString refusal = imagelist::checkDecodeBudget(reader); !refusal.isEmpty()) {
        copy.error = refusal;
        return copy;
    }
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    copy.original = reader.size();
    if (turned)
        copy.original.transpose();
    copy.size = previewSize(copy.original, area);
    if (copy.size == copy.original) {
        // The picture is previewed at its own size; the header tells
        // whether it is opaque. The tool reads the file itself; the decoded
        // picture, small as it fits the pane, is only for a comparison.
        copy.opaque = isOpaque8Bit(reader.imageFormat());
        copy.picture = shownThrough(copy.profile, reader.read());
        return copy;
    }
    // Only the JPEG reader decodes straight to a smaller size faithfully
    // (and much faster); others, the PNG reader among them, give noise for
    // pictures of 1, 2 or 4 bits a pixel. They decode whole, then shrink.
    const bool scaledRead = reader.format() == "jpeg";
    if (scaledRead) // the reader scales before it rotates
        reader.setScaledSize(turned ? copy.size.transposed() : copy.size);
    QImage image = reader.read();
    if (image.isNull()) {
        copy.error = reader.errorString();
        return copy;
    }
    reduceAndWrite(std::move(image), folder, copy);
    return copy;
}

ReducedCopy cutRegion(const QString &source, const QRect &region, Effect effect, int scale,
                      const QString &folder, int blockSize)
{
    ReducedCopy copy;
    copy.source = source;
    copy.region = region;
    copy.effect = effect;
    copy.scale = scale;
    copy.blockSize = blockSize;
    copy.profile = metadata::readColourProfile(source);
    if (imagelist::needsOwnDecoder(source)) {
        const QImage whole = decodedByTheList(copy);
        if (whole.isNull())
            return copy;
        if (!placeCut(copy)) {
            copy.error = changedMessage();
            return copy;
        }
        writeForTool(whole.copy(copy.cut), folder, copy);
        return copy;
    }
    QImageReader reader(source);
    reader.setAutoTransform(true);
    if (QString refusal = imagelist::checkDecodeBudget(reader); !refusal.isEmpty()) {
        copy.error = refusal;
        return copy;
    }
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize stored = reader.size();
    copy.original =
        turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    if (!placeCut(copy)) {
        copy.error = reader.errorString();
        return copy;
    }
    // The JPEG reader decodes no further down than the cut and keeps only its
    // columns; others decode the whole picture once and cut it.
    reader.setClipRect(storedRect(copy.cut, stored, turn));
    QImage image = reader.read();
    if (image.isNull() || image.size() != copy.size) {
        copy.error = image.isNull() ? reader.errorString() : changedMessage();
        return copy;
    }
    writeForTool(std::move(image), folder, copy);
    return copy;
}

Preview::Preview(QObject *parent) : QObject(parent)
{
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] {
        if (m_conversion.isRunning() && m_hasPending) {
            m_givenUp = true;
            m_conversion.stop();
        }
    });
    connect(&m_copying, &QFutureWatcher<ReducedCopy>::finished, this, &Preview::copyReady);
    connect(&m_conversion, &Conversion::finished, this, &Preview::conversionFinished);
}

Preview::~Preview()
{
    m_copying.waitForFinished();
    if (m_copying.isStarted() && m_copying.future().resultCount() > 0 &&
        m_copying.result().file != m_copy.file && m_copying.result().file != m_cut.file)
        QFile::remove(m_copying.result().file);
    dropCopy();
    dropCut();
}

void Preview::useWorkerOf(const QString &toolFolder)
{
    if (m_worker && m_workerFolder == toolFolder)
        return;
    Q_ASSERT(!m_conversion.isRunning());
    m_conversion.setWorker(nullptr);
    m_worker = std::make_unique<ToolWorker>(toolFolder);
    m_workerFolder = toolFolder;
    m_conversion.setWorker(m_worker.get());
}

void Preview::warmUp(const QString &toolFolder)
{
    if (m_conversion.isRunning() && m_workerFolder != toolFolder)
        return;
    useWorkerOf(toolFolder);
    m_worker->warmUp();
}

bool Preview::hasCopyFor(const QString &image, QSize area) const
{
    return !m_copy.source.isEmpty() && m_copy.source == image && m_copy.error.isEmpty() &&
           previewSize(m_copy.original, area) == m_copy.size;
}

void Preview::request(const PreviewRequest &request)
{
    m_pending = request;
    m_hasPending = true;
    if (m_conversion.isRunning()) {
        // A run for the same picture goes on and is shown (while the slider
        // moves, each finished step is worth showing); one for another
        // picture is of no use. advance() follows when it has ended.
        if (m_running.image != request.image)
            m_conversion.stop();
        else if (!m_patience.isActive() && !m_givenUp)
            m_patience.start(std::max<qint64>(0, patience() - m_runClock.elapsed()));
    } else if (!m_busy) {
        advance();
    }
}

void Preview::cancel()
{
    m_hasPending = false;
    m_showsUntouched = false;
    if (m_conversion.isRunning())
        m_conversion.stop();
}

void Preview::dropCopy()
{
    if (!m_copy.file.isEmpty())
        QFile::remove(m_copy.file);
    m_copy = {};
}

void Preview::dropCut()
{
    if (!m_cut.file.isEmpty())
        QFile::remove(m_cut.file);
    m_cut = {};
}

bool Preview::hasCutFor(const PreviewRequest &request) const
{
    // Quadtree's cut is the region whatever the scale; blocks in pixels
    // widen it to their edges under either effect.
    return !m_cut.source.isEmpty() && m_cut.source == request.image && m_cut.error.isEmpty() &&
           m_cut.region == request.region && m_cut.effect == request.effect &&
           m_cut.blockSize == request.blockSize &&
           (request.effect != Effect::Simple || request.blockSize > 0 ||
            m_cut.scale == request.scale);
}

void Preview::advance()
{
    if (!m_hasPending) {
        m_busy = false;
        return;
    }
    m_busy = true;
    const bool region = !m_pending.region.isEmpty();
    if (region && !hasCutFor(m_pending)) {
        dropCut();
        m_copying.setFuture(QtConcurrent::run(cutRegion, m_pending.image, m_pending.region,
                                              m_pending.effect, m_pending.scale,
                                              m_pending.tempFolder, m_pending.blockSize));
        return;
    }
    if (!region && !hasCopyFor(m_pending.image, m_pending.area)) {
        dropCopy();
        m_copying.setFuture(QtConcurrent::run(makeReducedCopy, m_pending.image, m_pending.area,
                                              m_pending.tempFolder));
        return;
    }
    m_hasPending = false;
    m_running = m_pending;
    useWorkerOf(m_running.toolFolder);
    const ReducedCopy &copy = region ? m_cut : m_copy;
    ConversionJob job;
    if (!m_running.areas.isEmpty()) {
        // The areas on what the effect runs on; a cut's Quadtree cells keep
        // the size they have on the whole picture.
        job.areas = region ? areasOnCut(m_running.areas, copy.cut)
                           : areasOnCopy(m_running.areas, copy.original, copy.size);
        if (region)
            job.wholePicture = copy.original;
        if (job.areas.isEmpty()) {
            // None lies on what is shown, which then shows as it is.
            m_showsUntouched = true;
            QMetaObject::invokeMethod(this, &Preview::showUntouched, Qt::QueuedConnection);
            return;
        }
    }
    job.input = copy.file.isEmpty() ? copy.source : copy.file;
    // G'MIC spends most of a Simple step writing a PNG; a PPM holds the same
    // pixels and is written in a fraction of the time. Quadtree's result
    // has transparency, and a transparent picture keeps it.
    const bool plain = m_running.effect == Effect::Simple && copy.opaque;
    m_output = uniqueFileName(m_running.tempFolder + QStringLiteral("/preview.") +
                              (plain ? QStringLiteral("ppm") : QStringLiteral("png")));
    job.output = m_output;
    job.effect = m_running.effect;
    job.scale = m_running.scale;
    // The tool's blocks are 100 / scale pixels whatever the picture's size:
    // on the reduced copy the scale grows by the reduction, so the blocks
    // fall where they will in the full-size result; a cut's scale makes its
    // blocks the whole picture's.
    job.simpleFactor = copy.factor;
    job.simpleFactorY = copy.factorY;
    job.blockSize = m_running.blockSize;
    // Blocks in pixels are counted on the picture at full size: its own
    // height, not the one the factor across gives.
    if (job.blockSize > 0 && copy.factorY == 0.0 && copy.factor != 1.0)
        job.simpleFactorY = double(copy.original.height()) / copy.size.height();
    job.toolFolder = m_running.toolFolder;
    job.tempFolder = m_running.tempFolder;
    job.timeLimit = std::chrono::milliseconds(workerPatience(copy.size, m_slowestRunTime));
    job.keepsColourProfile = false; // the picture is turned into sRGB when it is shown
    m_runClock.start();
    m_conversion.start(job);
}

void Preview::showUntouched()
{
    const bool shows = m_showsUntouched;
    m_showsUntouched = false;
    if (shows && (!m_hasPending || m_pending.image == m_running.image)) {
        QImage picture = m_copy.picture;
        if (!m_running.region.isEmpty())
            picture = m_cut.picture.copy(m_running.region.translated(-m_cut.cut.topLeft()));
        Q_EMIT ready(picture, m_running, picture);
    }
    advance();
}

void Preview::copyReady()
{
    ReducedCopy &copy = m_copying.result().region.isEmpty() ? m_copy : m_cut;
    copy = m_copying.result();
    if (!copy.error.isEmpty() && m_hasPending && m_pending.image == copy.source) {
        m_hasPending = false;
        m_busy = false;
        Q_EMIT failed(copy.error, m_pending);
        return;
    }
    advance();
}

qint64 Preview::patience() const
{
    return std::max(PatienceWithAStep, 3 * m_lastRunTime);
}

void Preview::conversionFinished(const ConversionResult &result)
{
    m_patience.stop();
    m_givenUp = false;
    if (result.stored) {
        m_lastRunTime = m_runClock.elapsed();
        m_slowestRunTime = std::max(m_slowestRunTime, m_lastRunTime);
    }
    if (result.stored) {
        QImageReader reader(m_output, QFileInfo(m_output).suffix().toLatin1());
        const ReducedCopy &copy = m_running.region.isEmpty() ? m_copy : m_cut;
        QImage picture = shownThrough(copy.profile, reader.read());
        QFile::remove(m_output);
        QImage original = m_copy.picture;
        if (!m_running.region.isEmpty()) {
            // The blocks around the region were only there to place them.
            const QRect within = m_running.region.translated(-m_cut.cut.topLeft());
            picture = picture.copy(within);
            original = m_cut.picture.copy(within);
        }
        // A picture of one that is no longer asked for is not shown.
        if (!m_hasPending || m_pending.image == m_running.image) {
            if (picture.isNull())
                Q_EMIT failed(reader.errorString(), m_running);
            else
                Q_EMIT ready(picture, m_running, original);
        }
    } else if (!result.stopped && !m_hasPending) {
        Q_EMIT failed(result.failure, m_running);
    }
    advance();
}

} // namespace pipeline
