#include "batch.h"

#include "areas.h"
#include "toolworker.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <utility>

namespace pipeline {

namespace {

QString inFolder(const QString &folder, const QString &fileName)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + fileName
                                             : folder + QLatin1Char('/') + fileName;
}

} // namespace

QString batchOutputPath(const QString &destination, const QString &input, const QString &format)
{
    return inFolder(destination, OutputNames::sourceName(platform::FileName(input)) +
                                     QLatin1Char('.') + format.toLower());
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

// Where the picture's result goes: its folder below the destination.
QString resultFolder(const BatchImage &image)
{
    const QString destination = resolveDestination(image.destination);
    return image.subfolder.isEmpty() ? destination
                                     : destination + QLatin1Char('/') + image.subfolder;
}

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

QString batchSummary(int stored, int failed, bool stopped, int fromDamaged, int skipped)
{
    const int damagedForm = fromDamaged <= 0 ? 0 : fromDamaged == 1 ? 1 : 2;
    const bool stoppedForm = stopped && skipped <= 0; // else said after the skipped
    QString text = QCoreApplication::translate("pipeline::Batch",
                                               SummaryTexts[damagedForm][failed > 0][stoppedForm])
                       .arg(stored);
    if (damagedForm == 2)
        text = text.arg(fromDamaged);
    if (failed > 0)
        text = text.arg(failed);
    if (skipped <= 0)
        return text;
    if (stopped)
        //: %1 is the summary so far, such as "9 converted, 1 failed"; %2 is how
        //: many pictures were skipped because their result's name was taken.
        return QCoreApplication::translate("pipeline::Batch", "%1, %2 skipped, stopped")
            .arg(text, QString::number(skipped));
    //: %1 is the summary so far, such as "9 converted, 1 failed"; %2 is how
    //: many pictures were skipped because their result's name was taken.
    return QCoreApplication::translate("pipeline::Batch", "%1, %2 skipped")
        .arg(text, QString::number(skipped));
}

std::variant<BatchImage, RegionMisfit>
makeBatchImage(const BatchChoices &choices, const BatchPicture &picture, const QString &destination)
{
    QList<QRect> areas;
    for (const PictureRegion &region : choices.regions) {
        const QRect area = region.onPicture(picture.size);
        if (const QString problem = Areas::problem(area, picture.size); !problem.isEmpty())
            return RegionMisfit{region.given, problem};
        areas << area;
    }
    return BatchImage{
        .input = picture.name,
        .destination = destination,
        .format = choices.format,
        .effect = choices.effect,
        .scale = choices.scale,
        .size = picture.size,
        .damaged = picture.damaged,
        .quality = choices.quality,
        .keepsCameraInformation = choices.keepsCameraInformation,
        .subfolder = choices.keepsFolderStructure ? picture.folder : QString(),
        .namePattern = choices.namePattern,
        .takenNames = choices.takenNames,
        .blockSize = choices.blockSize,
        .areas = areas + picture.areas,
    };
}

int conversionsAtOnce(int setting, int cores)
{
    // More runs than cores only make them take turns, and a large number
    // in the file would start a tool for every picture at once.
    const int most = std::max(1, cores);
    return setting > 0 ? std::min(setting, most) : most;
}

qint64 conversionMemory(QSize size, const QList<QRect> &areas, Effect effect)
{
    // Measured (benchmarks/bench_regions): under Simple a 12-megapixel
    // photo peaks at 385 MB, a 3-megapixel one at 154 MB; the first, with
    // areas drawn on a copy, at 493 MB at most. Under Quadtree the
    // 3-megapixel one peaks at 230 MB, with the copy at 297 MB.
    constexpr qint64 Base = 96 * 1024 * 1024;
    const bool quadtree = effect == Effect::Quadtree;
    const qint64 bytesPerPixel = quadtree ? 48 : 32;
    // The copy: RGBA in 32-bit floats, and what Quadtree keeps beside it.
    const qint64 copyBytesPerPixel = quadtree ? 24 : 16;
    const qint64 pixels = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
    qint64 memory = Base + pixels * bytesPerPixel;
    if (uncoveredAreas(clipAreas(areas, size)).size() > 1)
        memory += pixels * copyBytesPerPixel;
    return memory;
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

void Batch::setMoreToCome(bool more)
{
    m_moreToCome = more;
    if (!more)
        imagesReady();
}

void Batch::imagesReady()
{
    if (m_running && !m_stopping)
        startMore();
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
    m_skipped = 0;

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
    // The batch ends when the last running conversion reports; one that
    // waits for images with none running ends now.
    for (Slot &slot : m_slots)
        if (slot.index >= 0)
            slot.conversion->stop();
    if (runningCount() == 0)
        QMetaObject::invokeMethod(this, &Batch::startMore, Qt::QueuedConnection);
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
            m_listDone = !m_waiting && !m_moreToCome;
        }
        if (!m_waiting)
            break;
        // Its name is chosen now, beside those of the conversions running.
        const std::variant<QString, ConversionResult> output = outputOf(*m_waiting);
        if (const auto *instead = std::get_if<ConversionResult>(&output)) {
            passOver(*std::exchange(m_waiting, std::nullopt), *instead);
            continue;
        }
        const qint64 memory =
            conversionMemory(m_waiting->size, m_waiting->areas, m_waiting->effect);
        // One conversion always runs; more only while their pictures fit.
        if (runningCount() > 0 && m_memoryLimit >= 0 && m_memoryInUse + memory > m_memoryLimit)
            break;
        const BatchImage image = *std::exchange(m_waiting, std::nullopt);
        startImage(*free, int(free - m_slots.begin()), image, std::get<QString>(output), memory);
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

std::variant<QString, ConversionResult> Batch::outputOf(const BatchImage &image) const
{
    const NameFields fields{.name = OutputNames::sourceName(image.input),
                            .effect = image.effect,
                            .scale = image.scale,
                            .number = m_index + 1};
    const ResultName name = OutputNames::fileName(image.namePattern, fields, image.format);
    if (!name.problem.isEmpty())
        return ConversionResult{.failure = name.problem};
    const OutputChoice choice = OutputNames::choose(inFolder(resultFolder(image), name.fileName),
                                                    image.takenNames, m_reserved);
    if (choice.path.isEmpty())
        return ConversionResult{.skipped = true, .failure = choice.skipReason};
    return choice.path;
}

void Batch::passOver(const BatchImage &image, const ConversionResult &result)
{
    const int index = m_index++;
    if (result.skipped)
        ++m_skipped;
    else
        ++m_failed;
    Q_EMIT imageStarted(index, image.input);
    Q_EMIT imageFinished(index, result);
}

void Batch::startImage(Slot &slot, int slotNumber, const BatchImage &image, const QString &output,
                       qint64 memory)
{
    // A destination typed meanwhile may not exist yet; whether it could be
    // made shows in the image failing.
    QDir().mkpath(resultFolder(image));
    ConversionJob job;
    job.input = image.input.openable();
    job.output = output;
    job.takenNames = image.takenNames;
    job.effect = image.effect;
    job.scale = image.scale;
    job.blockSize = image.blockSize;
    job.areas = image.areas;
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
    } else if (result.skipped)
        ++m_skipped;
    else if (!result.stopped)
        ++m_failed;
    const int index = std::exchange(slot.index, -1);
    m_reserved.remove(slot.output);
    m_memoryInUse -= slot.memory;
    m_log = slot.conversion->log();
    Q_EMIT imageFinished(index, result);
    startMore();
}

} // namespace pipeline
