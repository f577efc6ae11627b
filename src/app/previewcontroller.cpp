/*
 * Turns what happens in the image list, the pane, the preview runner and the batch into calls on
 * one state object, then performs the steps it returns. A handler typically snapshots the widgets
 * with scene(), passes that to m_state and gives the answer to carryOut(). A request started there
 * comes back later through ready() or failed(), by which time the row may have changed, so the
 * state is asked again with a new scene.
 */
#include "previewcontroller.h"

#include "batchcontroller.h"
#include "pipeline/preview.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <utility>

namespace app {

// m_state is built from the member m_toolFolder because the parameter has been moved from by then;
// this relies on m_toolFolder being declared before m_state. The batch's folder is handed over as
// a function, so it is looked up when needed and not fixed here.
PreviewController::PreviewController(const Views &views, QString toolFolder, BatchController &batch,
                                     QObject *parent)
    : QObject(parent), m_views(views), m_toolFolder(std::move(toolFolder)), m_batch(batch),
      m_preview(std::make_unique<pipeline::Preview>()),
      m_state(m_toolFolder, [batch = &batch] { return batch->privateFolder(); })
{
    widgets::ImageListWidget &list = m_views.list;
    // A click previews the row again; a move of the current row, by mouse or
    // keyboard, or its removal, previews the row that becomes current.
    connect(&list, &QAbstractItemView::clicked, this, &PreviewController::updatePreview);
    // Takes no arguments, so one handler fits three signals with different parameters.
    const auto currentMoved = [this] { carryOut(m_state.currentMoved(scene())); };
    connect(list.selectionModel(), &QItemSelectionModel::currentChanged, this, currentMoved);
    connect(list.model(), &QAbstractItemModel::rowsRemoved, this, currentMoved);
    connect(list.model(), &QAbstractItemModel::modelReset, this, currentMoved);
    using Pane = widgets::PreviewPane;
    connect(&m_views.pane, &Pane::sizeSettled, this, &PreviewController::refresh);
    connect(&m_views.pane, &Pane::pointChosen, this, &PreviewController::showActualSizeAt);
    connect(&m_views.pane, &Pane::panned, this, &PreviewController::pan);
    // The current row's regions changed: the preview follows them.
    connect(&list, &widgets::ImageListWidget::areasChanged, this, [this](int row) {
        // Regions may change on a row that is not current: an edit to row 3 while row 1 is current
        // starts no preview.
        if (row == m_views.list.currentRow())
            updatePreview();
    });
    connect(m_preview.get(), &pipeline::Preview::ready, this, &PreviewController::ready);
    connect(m_preview.get(), &pipeline::Preview::failed, this, &PreviewController::failed);
    // The start of a batch only informs the state; its end also carries out steps.
    connect(&batch, &BatchController::batchStarted, this, [this] { m_state.batchStarted(); });
    connect(&batch, &BatchController::batchFinished, this, &PreviewController::batchFinished);
}

// Defined here because the header only declares pipeline::Preview, and the unique_ptr needs the
// complete type to delete it.
PreviewController::~PreviewController() = default;

pipeline::PreviewScene PreviewController::scene() const
{
    const widgets::ImageListWidget &list = m_views.list;
    const widgets::PreviewPane &pane = m_views.pane;
    const int row = list.currentRow();
    // The pane's area is in device pixels: 400 x 300 at a ratio of 1.5 becomes 600 x 450.
    // isHidden() can be false while the pane is not visible, as when its window is hidden.
    return {.image = list.currentPath(),
            .imageSize = list.imageSize(row),
            .areas = list.rowAreas(row),
            .paneArea = (QSizeF(pane.size()) * pane.devicePixelRatioF()).toSize(),
            .paneHidden = pane.isHidden(),
            .running = m_preview->isRunning(),
            .batchRunning = m_batch.isConverting()};
}

void PreviewController::carryOut(const pipeline::PreviewSteps &steps)
{
    // Cancelling comes before any request below, or it would stop the new preview instead of the
    // old one.
    if (steps.cancel)
        m_preview->cancel();
    if (steps.clearPane)
        m_views.pane.clear();
    if (steps.pane == pipeline::PreviewSteps::Pane::Reveal)
        m_views.pane.reveal();
    else if (steps.pane == pipeline::PreviewSteps::Pane::Hide)
        m_views.pane.hide();
    if (steps.status)
        Q_EMIT statusChanged(*steps.status);
    if (steps.request)
        m_preview->request(*steps.request);
    // The scene is taken afresh, so this request sees the pane and the runner as the steps above
    // left them. The recursion ends once the state returns steps without thenRequest.
    if (steps.thenRequest)
        carryOut(m_state.request(scene()));
}

void PreviewController::carryOutSized(bool wasActualSize, const pipeline::PreviewSteps &steps)
{
    // The state has already changed when this runs, so the caller passes in the earlier mode.
    // Listeners hear of the new mode before the pane changes.
    if (m_state.isActualSize() != wasActualSize)
        Q_EMIT actualSizeChanged(m_state.isActualSize());
    carryOut(steps);
}

void PreviewController::setEnabled(bool enabled)
{
    if (enabled)
        m_preview->warmUp(m_toolFolder);
    carryOut(m_state.setEnabled(enabled, scene()));
}

void PreviewController::cancel()
{
    carryOut(m_state.cancel());
}

void PreviewController::setChoices(const pipeline::BatchChoices &choices)
{
    carryOut(m_state.setLook(choices.effect, choices.scale, choices.blockSize, scene()));
}

void PreviewController::updatePreview()
{
    carryOut(m_state.ask(scene(), true));
}

void PreviewController::refresh()
{
    // One snapshot serves both calls, so the copy looked up and the state's decision concern the
    // same image and area.
    const pipeline::PreviewScene now = scene();
    carryOut(m_state.paneResized(now, m_preview->hasCopyFor(now.image, now.paneArea)));
}

void PreviewController::setActualSize(bool on)
{
    // Read in a statement of its own: as two arguments of one call, reading the mode and changing
    // it would have no fixed order.
    const bool was = m_state.isActualSize();
    carryOutSized(was, m_state.setActualSize(on, scene()));
}

void PreviewController::showActualSizeAt(QPointF fraction)
{
    const bool was = m_state.isActualSize();
    carryOutSized(was, m_state.showActualSizeAt(fraction, scene()));
}

void PreviewController::pan(QPoint by)
{
    carryOut(m_state.pan(by, scene()));
}

void PreviewController::ready(const QImage &picture, const pipeline::PreviewRequest &request,
                              const QImage &original)
{
    // The log goes out even when the state then decides not to show this picture.
    Q_EMIT logChanged(m_preview->log().text());
    const pipeline::PreviewScene now = scene();
    const pipeline::PreviewSteps steps = m_state.ready(picture, request, now);
    if (steps.showPicture) {
        // Regions are drawn in the whole picture's pixels, whatever part it
        // shows.
        m_views.pane.setPictureFrame(now.imageSize, request.region);
        m_views.pane.setImage(picture, request.image, original, !request.region.isEmpty());
    }
    // Runs after the picture is set, so a pane revealed by these steps already holds it.
    carryOut(steps);
}

void PreviewController::failed(const QString &reason, const pipeline::PreviewRequest &request)
{
    Q_EMIT logChanged(m_preview->log().text());
    carryOut(m_state.failed(reason, request, scene()));
}

void PreviewController::batchFinished()
{
    carryOut(m_state.batchFinished(scene()));
}

} // namespace app
