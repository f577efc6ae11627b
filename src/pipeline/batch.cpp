#include "batch.h"

#include "outputfiles.h"
#include "toolworker.h"

#include "platform/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <utility>

namespace pipeline {

QString batchOutputPath(const QString &destination, const QString &input, const QString &format)
{
    // The name the user gave, not that of a link to a name that is not UTF-8.
    const QString original = platform::originalPath(input);
    const QString base =
        splitExtension(original.mid(original.lastIndexOf(QLatin1Char('/')) + 1)).stem;
    QString folder = destination;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + base + QLatin1Char('.') + format.toLower();
}

QString resolveDestination(const QString &typed, const QString &home)
{
    if (typed.isEmpty())
        return typed;
    QString path = typed;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        path = home + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

namespace {

// Each form of the summary is a text of its own, so that translators see
// it whole: by how many results came from damaged pictures (none, one,
// more), whether any failed, whether the batch was stopped. The numbers
// are, in this order: converted, from damaged pictures, failed.
const char *const SummaryTexts[3][2][2] = {
    {{QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted"),
      //: A stopped batch's summary: %1 pictures were converted before it was stopped.
      QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted, stopped")},
     {QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted, %2 failed"),
      QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted, %2 failed, stopped")}},
    {{QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (1 from a damaged picture)"),
      QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (1 from a damaged picture), stopped")},
     {QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (1 from a damaged picture), %2 failed"),
      QT_TRANSLATE_NOOP("pipeline::Batch",
                        "%1 converted (1 from a damaged picture), %2 failed, stopped")}},
    {{QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (%2 from damaged pictures)"),
      QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (%2 from damaged pictures), stopped")},
     {QT_TRANSLATE_NOOP("pipeline::Batch", "%1 converted (%2 from damaged pictures), %3 failed"),
      QT_TRANSLATE_NOOP("pipeline::Batch",
                        "%1 converted (%2 from damaged pictures), %3 failed, stopped")}},
};

} // namespace

QString batchSummary(int stored, int failed, bool stopped, int fromDamaged)
{
    const int damagedForm = fromDamaged <= 0 ? 0 : fromDamaged == 1 ? 1 : 2;
    QString text = QCoreApplication::translate(
                       "pipeline::Batch", SummaryTexts[damagedForm][failed > 0][stopped ? 1 : 0])
                       .arg(stored);
    if (damagedForm == 2)
        text = text.arg(fromDamaged);
    if (failed > 0)
        text = text.arg(failed);
    return text;
}

int conversionsAtOnce(int setting, int cores)
{
    // More runs than cores only make them take turns, and a large number
    // in the file would start a tool for every picture at once.
    const int most = std::max(1, cores);
    return setting > 0 ? std::min(setting, most) : most;
}

qint64 conversionMemory(QSize size)
{
    // Measured: a 12-megapixel photo under Simple peaks near 400 MB.
    constexpr qint64 BytesPerPixel = 36;
    constexpr qint64 Base = 32 * 1024 * 1024;
    return Base + qint64(std::max(size.width(), 0)) * std::max(size.height(), 0) * BytesPerPixel;
}

std::chrono::milliseconds batchTimeLimit(QSize size)
{
    // Measured: G'MIC's slowest run, Quadtree at 100 on one thread, takes
    // a few seconds a megapixel.
    using namespace std::chrono_literals;
    const qint64 pixels = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
    return 120s + 60s * (pixels / 1'000'000);
}

Batch::Batch(QObject *parent) : QObject(parent) {}

Batch::~Batch() = default;

void Batch::setParallel(int conversions, qint64 memory)
{
    m_parallelSetting = conversions;
    m_memoryLimit = memory;
}

void Batch::start(const QString &toolFolder, const QString &tempFolder, NextImage next)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_stopping = false;
    m_listDone = false;
    m_next = std::move(next);
    m_waiting.reset();
    m_reserved.clear();
    m_memoryInUse = 0;
    m_toolFolder = toolFolder;
    m_tempFolder = tempFolder;
    m_index = 0;
    m_stored = 0;
    m_storedFromDamaged = 0;
    m_failed = 0;

    const int cores = std::max(1, QThread::idealThreadCount());
    const int count = conversionsAtOnce(m_parallelSetting, cores);
    // Each run gets its share of the cores: more threads than cores only
    // make the runs take turns.
    m_threadsEach = std::max(1, cores / count);
    m_slots.clear();
    m_slots.resize(size_t(count));
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        // Loading G'MIC goes on while the first pictures are prepared.
        slot.worker = std::make_unique<ToolWorker>(
            toolFolder, QStringList{QStringLiteral("OMP_NUM_THREADS=%1").arg(m_threadsEach)});
        slot.worker->warmUp();
        slot.conversion = std::make_unique<Conversion>();
        slot.conversion->setWorker(slot.worker.get());
        connect(
            slot.conversion.get(), &Conversion::finished, this,
            [this, &slot](const ConversionResult &result) { conversionFinished(slot, result); });
    }
    // The first image's turn comes after the window has shown that the
    // batch is under way.
    QMetaObject::invokeMethod(this, &Batch::startMore, Qt::QueuedConnection);
}

void Batch::stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    m_waiting.reset();
    // The batch ends when the last running conversion reports.
    for (Slot &slot : m_slots)
        if (slot.index >= 0)
            slot.conversion->stop();
}

int Batch::runningCount() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const Slot &slot) { return slot.index >= 0; }));
}

void Batch::startMore()
{
    if (!m_running)
        return;
    while (!m_stopping) {
        const auto free = std::find_if(m_slots.begin(), m_slots.end(),
                                       [](const Slot &slot) { return slot.index < 0; });
        if (free == m_slots.end())
            break;
        if (!m_waiting && !m_listDone) {
            m_waiting = m_next();
            m_listDone = !m_waiting;
        }
        if (!m_waiting)
            break;
        const qint64 memory = conversionMemory(m_waiting->size);
        // One conversion always runs; more only while their pictures fit.
        if (runningCount() > 0 && m_memoryLimit >= 0 && m_memoryInUse + memory > m_memoryLimit)
            break;
        const BatchImage image = *std::exchange(m_waiting, std::nullopt);
        startImage(*free, int(free - m_slots.begin()), image, memory);
    }
    if (runningCount() == 0 && (m_stopping || m_listDone)) {
        m_running = false;
        m_next = nullptr;
        endWorkers();
        Q_EMIT finished(m_stored, m_failed, m_stopping);
    }
}

void Batch::endWorkers()
{
    // Idle now; their memory is of no use until the next batch. This may run
    // inside a worker's own signal, so each goes once control is back in
    // the event loop.
    for (Slot &slot : m_slots) {
        slot.conversion->setWorker(nullptr);
        if (slot.worker)
            slot.worker.release()->deleteLater();
    }
}

void Batch::startImage(Slot &slot, int slotNumber, const BatchImage &image, qint64 memory)
{
    // A destination typed meanwhile may not exist yet; whether it could be
    // made shows in the image failing.
    const QString destination = resolveDestination(image.destination);
    QDir().mkpath(destination);
    ConversionJob job;
    job.input = image.input;
    job.output =
        uniqueFileName(batchOutputPath(destination, image.input, image.format), m_reserved);
    job.effect = image.effect;
    job.scale = image.scale;
    job.blockSize = image.blockSize;
    job.quality = image.quality;
    job.keepsCameraInformation = image.keepsCameraInformation;
    job.toolFolder = m_toolFolder;
    job.tempFolder = m_tempFolder;
    job.tag = QStringLiteral("-%1").arg(slotNumber + 1);
    job.environment = {QStringLiteral("OMP_NUM_THREADS=%1").arg(m_threadsEach)};
    job.timeLimit = batchTimeLimit(image.size);
    slot.index = m_index++;
    slot.output = job.output;
    slot.memory = memory;
    slot.damaged = image.damaged;
    m_reserved.insert(job.output);
    m_memoryInUse += memory;
    Q_EMIT imageStarted(slot.index, image.input);
    slot.conversion->start(job);
}

void Batch::conversionFinished(Slot &slot, const ConversionResult &result)
{
    if (result.stored) {
        ++m_stored;
        m_storedFromDamaged += slot.damaged ? 1 : 0;
    } else if (!result.stopped)
        ++m_failed;
    const int index = std::exchange(slot.index, -1);
    m_reserved.remove(slot.output);
    m_memoryInUse -= slot.memory;
    m_log = slot.conversion->log();
    Q_EMIT imageFinished(index, result);
    startMore();
}

} // namespace pipeline
