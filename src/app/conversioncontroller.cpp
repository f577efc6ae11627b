#include "conversioncontroller.h"

#include "pipeline/batch.h"
#include "pipeline/batchfolders.h"
#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "pipeline/previewregion.h"
#include "pipeline/privatefolder.h"
#include "platform/memory.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QFileInfo>

#include <utility>

namespace app {

ConversionController::ConversionController(const Views &views, QString toolFolder, QObject *parent)
    : QObject(parent), m_views(views), m_toolFolder(std::move(toolFolder)),
      m_batch(std::make_unique<pipeline::Batch>()),
      m_preview(std::make_unique<pipeline::Preview>()), m_batchRows(*views.list.model())
{
    widgets::ImageListWidget &list = m_views.list;
    // A click previews the row again; a move of the current row, by mouse or
    // keyboard, or its removal, previews the row that becomes current.
    connect(&list, &QAbstractItemView::clicked, this, &ConversionController::updatePreview);
    connect(list.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ConversionController::selectionMoved);
    connect(list.model(), &QAbstractItemModel::rowsRemoved, this,
            &ConversionController::selectionMoved);
    connect(list.model(), &QAbstractItemModel::modelReset, this,
            &ConversionController::selectionMoved);
    connect(&m_views.pane, &widgets::PreviewPane::sizeSettled, this,
            &ConversionController::refreshPreview);
    connect(&m_views.pane, &widgets::PreviewPane::pointChosen, this,
            &ConversionController::showActualSizeAt);
    connect(&m_views.pane, &widgets::PreviewPane::panned, this, &ConversionController::pan);
    // The current row's regions changed: the preview follows them.
    connect(&list, &widgets::ImageListWidget::areasChanged, this, [this](int row) {
        if (row == m_views.list.currentRow())
            updatePreview();
    });
    using pipeline::Batch;
    connect(m_batch.get(), &Batch::imageStarted, this, &ConversionController::imageStarted);
    connect(m_batch.get(), &Batch::imageFinished, this, &ConversionController::imageFinished);
    connect(m_batch.get(), &Batch::finished, this, &ConversionController::finished);
    connect(m_preview.get(), &pipeline::Preview::ready, this, &ConversionController::previewReady);
    connect(m_preview.get(), &pipeline::Preview::failed, this,
            &ConversionController::previewFailed);
}

ConversionController::~ConversionController() = default;

void ConversionController::setChoices(const pipeline::BatchChoices &choices)
{
    const bool looksOtherwise = choices.effect != m_choices.effect ||
                                choices.scale != m_choices.scale ||
                                choices.blockSize != m_choices.blockSize;
    m_choices = choices;
    if (looksOtherwise)
        updatePreview();
}

bool ConversionController::isConverting() const
{
    return m_batch->isRunning();
}

QString ConversionController::privateFolder()
{
    if (!m_tempFolder || !m_tempFolder->isValid()) {
        // Private to this process (mode 0700) and removed at exit, so no
        // other user can plant or read anything in it. One that could not
        // be made is tried again: the temporary folder may be back.
        m_tempFolder = std::make_unique<pipeline::PrivateFolder>();
    }
    return m_tempFolder->isValid() ? m_tempFolder->path() : QString();
}

void ConversionController::setPreviewEnabled(bool enabled)
{
    m_previewEnabled = enabled;
    if (enabled) {
        m_preview->warmUp(m_toolFolder);
        updatePreview();
    } else {
        m_preview->cancel();
        m_views.pane.clear();
        m_shown = {};
        m_views.pane.hide();
    }
}

void ConversionController::cancelPreview()
{
    m_preview->cancel();
    hideEmptyPane();
}

void ConversionController::hideEmptyPane()
{
    // The pane opens as a preview starts; with nothing to show it closes.
    if (m_views.pane.image().isNull())
        m_views.pane.hide();
}

void ConversionController::updatePreview()
{
    requestPreview(true);
}

void ConversionController::selectionMoved()
{
    const QString image = m_views.list.currentPath();
    if (!image.isEmpty() && image == m_views.pane.source())
        return; // the row moved, or another one went
    if (image.isEmpty() || !QFileInfo(image).isFile()) {
        m_preview->cancel();
        m_views.pane.clear();
        m_shown = {};
        hideEmptyPane();
        return;
    }
    if (m_preview->isRunning() && m_asked.image == image)
        return;
    requestPreview(true);
}

void ConversionController::refreshPreview()
{
    // Made again only when the pane shows something or is about to, and
    // the picture would come out at another size.
    if (m_views.pane.isHidden() || (m_views.pane.image().isNull() && !m_preview->isRunning()))
        return;
    const QString image = m_views.list.currentPath();
    if (m_actualSize ? actualSizeRegion(image) != m_asked.region
                     : !m_preview->hasCopyFor(image, paneArea()))
        requestPreview(false);
}

void ConversionController::setActualSize(bool on)
{
    if (on == m_actualSize)
        return;
    m_actualSize = on;
    Q_EMIT actualSizeChanged(on);
    requestPreview(true);
}

QRect ConversionController::actualSizeRegion(const QString &image)
{
    const QSize picture = m_views.list.imageSize(m_views.list.currentRow());
    if (m_centreOf != image) {
        // A picture first seen at 1:1 is looked at in its middle.
        m_centreOf = image;
        m_centre = pipeline::regionCentre(QRect(QPoint(), picture));
    }
    return pipeline::regionAround(m_centre, paneArea(), picture);
}

void ConversionController::showActualSizeAt(QPointF fraction)
{
    const QString image = m_views.list.currentPath();
    if (image.isEmpty() || image != m_views.pane.source())
        return;
    m_centreOf = image;
    m_centre = pipeline::pointAt(fraction, m_views.list.imageSize(m_views.list.currentRow()));
    if (m_actualSize)
        requestPreview(true);
    else
        setActualSize(true);
}

void ConversionController::pan(QPoint by)
{
    // From the part the user dragged.
    if (!m_actualSize || m_shown.region.isEmpty() || m_shown.image != m_views.list.currentPath())
        return;
    m_centreOf = m_shown.image;
    m_centre = pipeline::regionCentre(m_shown.region) - by;
    requestPreview(false);
}

QSize ConversionController::paneArea() const
{
    return (QSizeF(m_views.pane.size()) * m_views.pane.devicePixelRatioF()).toSize();
}

void ConversionController::requestPreview(bool announce)
{
    if (!m_previewEnabled)
        return;
    const QString image = m_views.list.currentPath();
    if (image.isEmpty() || !QFileInfo(image).isFile())
        return;
    const QString tempFolder = privateFolder();
    if (tempFolder.isEmpty())
        return;
    if (m_views.pane.source() != image) {
        // Never a picture of another row, not even while this one is made.
        m_views.pane.clear();
        m_shown = {};
    }
    m_views.pane.reveal();
    const pipeline::PreviewRequest request{image,
                                           m_choices.effect,
                                           m_choices.scale,
                                           paneArea(),
                                           m_toolFolder,
                                           tempFolder,
                                           m_actualSize ? actualSizeRegion(image) : QRect(),
                                           m_choices.blockSize,
                                           m_views.list.rowAreas(m_views.list.currentRow())};
    if (m_preview->isRunning() && request == m_asked)
        return; // a click that also made the row current: one preview
    // The batch's own texts hold the status bar while it runs.
    if (announce && !m_batch->isRunning()) {
        m_announced = true;
        Q_EMIT statusChanged(tr("Generating Preview Image..."));
    }
    m_asked = request;
    m_preview->request(request);
}

void ConversionController::previewReady(const QImage &picture,
                                        const pipeline::PreviewRequest &request,
                                        const QImage &original)
{
    Q_EMIT logChanged(m_preview->log().text());
    if (request.image != m_views.list.currentPath() || !m_previewEnabled)
        return; // of a row no longer current
    if (request.region.isEmpty() != m_asked.region.isEmpty())
        return; // of the whole picture while a part is asked for, or the other way
    // Regions are drawn in the whole picture's pixels, whatever part it shows.
    m_views.pane.setPictureFrame(m_views.list.imageSize(m_views.list.currentRow()), request.region);
    m_views.pane.setImage(picture, request.image, original, !request.region.isEmpty());
    m_shown = request;
    if (request == m_asked && std::exchange(m_announced, false))
        Q_EMIT statusChanged(QString());
}

void ConversionController::previewFailed(const QString &reason,
                                         const pipeline::PreviewRequest &request)
{
    Q_EMIT logChanged(m_preview->log().text());
    if (request.image != m_views.list.currentPath())
        return; // of a row no longer current
    // A picture of the same row may stay; one of another may not.
    if (m_views.pane.source() != request.image) {
        m_views.pane.clear();
        m_shown = {};
    }
    hideEmptyPane();
    m_announced = false;
    //: In the status bar; %1 says why, as a sentence of its own.
    Q_EMIT statusChanged(tr("No preview: %1").arg(reason));
}

void ConversionController::startBatch(int parallel, BatchScope scope)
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

    m_views.list.clearMarks();
    // The batch's texts take the status bar: a preview asked for before
    // does not clear them when it comes.
    m_announced = false;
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

void ConversionController::stopBatch()
{
    m_batch->stop();
}

std::optional<pipeline::BatchImage> ConversionController::nextImage()
{
    // Rows are followed by their marks, so removing or moving others skips
    // nothing.
    const int row = m_batchRows.takeNext();
    if (row < 0)
        return std::nullopt;
    const widgets::ImageListWidget &list = m_views.list;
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

void ConversionController::imageStarted(int index, const platform::FileName &input)
{
    ++m_started;
    m_report.imageStarted(index, input.shown());
    //: In the status bar while a batch runs; %1 is the picture's path.
    Q_EMIT statusChanged(tr("Processing %1...").arg(input.shown()));
    reportProgress();
}

void ConversionController::imageFinished(int index, const pipeline::ConversionResult &result)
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
        m_views.list.markFailed(row, result.failure);
}

void ConversionController::reportProgress()
{
    // Finished images out of those started and what the list holds for the
    // rest now.
    Q_EMIT progressChanged(m_done, m_started + m_batchRows.untakenCount());
}

void ConversionController::finished(int stored, int failed, bool stopped)
{
    //: In the status bar: the batch has ended.
    Q_EMIT statusChanged(stopped ? tr("Stopped") : tr("Completed"));
    Q_EMIT batchFinished(pipeline::batchSummary(stored, failed, stopped,
                                                m_batch->storedFromDamaged(), m_batch->skipped()));
    m_report.end(stored, failed, stopped, m_batch->storedFromDamaged(), m_batch->skipped());
    Q_EMIT batchReported(m_report);
    // A scale raised from 0 by the batch, or settings changed while a
    // preview could not follow: the pane shows what is chosen now.
    if (m_previewEnabled && !m_views.pane.isHidden()) {
        const pipeline::PreviewRequest &last = m_preview->isRunning() ? m_asked : m_shown;
        if (last.image != m_views.list.currentPath() || last.effect != m_choices.effect ||
            last.scale != m_choices.scale || last.blockSize != m_choices.blockSize)
            requestPreview(false);
    }
}

} // namespace app
