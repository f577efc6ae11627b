#include "batchcontroller.h"

#include "pipeline/batch.h"
#include "pipeline/batchfolders.h"
#include "pipeline/conversion.h"
#include "pipeline/privatefolder.h"
#include "platform/memory.h"
#include "widgets/imagelistwidget.h"

#include <QFileInfo>

#include <utility>

namespace app {

BatchController::BatchController(const Views &views, QString toolFolder, QObject *parent)
    : QObject(parent), m_list(views.list), m_toolFolder(std::move(toolFolder)),
      m_batch(std::make_unique<pipeline::Batch>()), m_batchRows(*views.list.model())
{
    using pipeline::Batch;
    connect(m_batch.get(), &Batch::imageStarted, this, &BatchController::imageStarted);
    connect(m_batch.get(), &Batch::imageFinished, this, &BatchController::imageFinished);
    connect(m_batch.get(), &Batch::finished, this, &BatchController::finished);
    connect(this, &BatchController::batchStarted, this, &BatchController::checkFollowUps);
    connect(this, &BatchController::batchFinished, this, &BatchController::checkFollowUps);
}

BatchController::~BatchController() = default;

void BatchController::setChoices(const pipeline::BatchChoices &choices)
{
    m_choices = choices;
}

bool BatchController::isConverting() const
{
    return m_batch->isRunning();
}

QString BatchController::privateFolder()
{
    if (!m_tempFolder || !m_tempFolder->isValid()) {
        // Private to this process (mode 0700) and removed at exit, so no
        // other user can plant or read anything in it. One that could not
        // be made is tried again: the temporary folder may be back.
        m_tempFolder = std::make_unique<pipeline::PrivateFolder>();
    }
    return m_tempFolder->isValid() ? m_tempFolder->path() : QString();
}

void BatchController::startBatch(int parallel, BatchScope scope)
{
    if (m_batch->isRunning() || (scope == BatchScope::Failed && m_batchRows.failedRows().isEmpty()))
        return;
    // What cannot take the results is said once, before anything starts.
    using Kind = pipeline::BatchHindrance::Kind;
    const pipeline::BatchHindrance hindrance = pipeline::checkBatchStart(
        m_choices, m_toolFolder, [this]() -> const pipeline::PrivateFolder & {
            privateFolder();
            return *m_tempFolder;
        });
    switch (hindrance.kind) {
    case Kind::None:
        break;
    case Kind::ToolMissing:
        //: %1 is the tool's path.
        return Q_EMIT errorOccurred(tr("File not found!\n\n%1").arg(hindrance.reason));
    case Kind::NamePattern:
        //: %1 is the pattern, %2 why it cannot be used.
        return Q_EMIT errorOccurred(tr("The name pattern \"%1\" cannot name results: %2")
                                        .arg(m_choices.namePattern, hindrance.reason));
    case Kind::Destination:
    case Kind::Folders:
        return Q_EMIT errorOccurred(hindrance.reason);
    }
    m_destination = hindrance.destination;
    if (m_choices.blockSize == 0 && m_choices.scale == 0) {
        // The window shows it and hands it back; the batch takes it either way.
        Q_EMIT scaleRaised(1);
        m_choices.scale = 1;
    }

    m_list.clearMarks();
    if (scope == BatchScope::Failed)
        m_batchRows.beginWithFailed();
    else
        m_batchRows.begin();
    m_report.begin(m_destination);
    m_started = 0;
    m_done = 0;
    Q_EMIT batchStarted();
    reportProgress();
    m_batch->setParallel(parallel, platform::availableMemory());
    m_batch->start(m_toolFolder, privateFolder(), [this] { return nextImage(); });
}

void BatchController::stopBatch()
{
    m_batch->stop();
}

void BatchController::convertOrStop(int parallel)
{
    if (isConverting())
        stopBatch();
    else
        startBatch(parallel);
}

void BatchController::clearFailureMarks()
{
    if (!isConverting())
        m_list.clearMarks();
}

void BatchController::checkFollowUps()
{
    const bool idle = !isConverting();
    Q_EMIT followUpsChanged(idle && !m_batchRows.failedRows().isEmpty(),
                            idle && !m_batchRows.storedRows().isEmpty());
}

std::optional<pipeline::BatchImage> BatchController::nextImage()
{
    // Rows are followed by their marks, so removing or moving others skips
    // nothing.
    const int row = m_batchRows.takeNext();
    if (row < 0)
        return std::nullopt;
    const widgets::ImageListWidget &list = m_list;
    // A folder typed meanwhile counts once it is a full path; until then
    // (a half-typed or relative one) the results go where they went.
    const pipeline::BatchFolders::Typed typed =
        pipeline::BatchFolders::typedDestination(m_choices.destination);
    if (typed.refusal.isEmpty())
        m_destination = typed.folder;
    // The window has no regions for every picture: the row's own are all.
    return std::get<pipeline::BatchImage>(pipeline::makeBatchImage(
        m_choices,
        {list.rowName(row), list.imageSize(row), !list.warning(row).isEmpty(), list.rowFolder(row),
         list.rowAreas(row)},
        m_destination));
}

void BatchController::imageStarted(int index, const platform::FileName &input)
{
    ++m_started;
    m_report.imageStarted(index, input.shown());
    //: In the status bar while a batch runs; %1 is the picture's path.
    Q_EMIT statusChanged(tr("Processing %1...").arg(input.shown()));
    reportProgress();
}

void BatchController::imageFinished(int index, const pipeline::ConversionResult &result)
{
    ++m_done;
    reportProgress();
    Q_EMIT logChanged(m_batch->log().text());
    m_report.imageFinished(index, result);
    if (result.stopped || result.skipped)
        return;
    m_batchRows.setOutcome(index, result.stored);
    if (result.stored)
        return;
    // The batch counts its images in the order it took their rows.
    if (const int row = m_batchRows.rowOf(index); row >= 0)
        m_list.markFailed(row, result.failure);
}

void BatchController::reportProgress()
{
    // Finished images out of those started and what the list holds for the
    // rest now.
    Q_EMIT progressChanged(m_done, m_started + m_batchRows.untakenCount());
}

void BatchController::finished(int stored, int failed, bool stopped)
{
    //: In the status bar: the batch has ended.
    Q_EMIT statusChanged(stopped ? tr("Stopped") : tr("Completed"));
    Q_EMIT batchFinished(pipeline::batchSummary(stored, failed, stopped,
                                                m_batch->storedFromDamaged(), m_batch->skipped()));
    m_report.end(stored, failed, stopped, m_batch->storedFromDamaged(), m_batch->skipped());
    Q_EMIT batchReported(m_report);
}

} // namespace app
