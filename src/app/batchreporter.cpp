/*
 * Turns a batch's signals into what the user sees of it: the start hides the old results, progress
 * goes to the launcher, and the closing report fills the results view and may raise a
 * notification. Failures are known by the batch's image numbers. The view hands one back when a
 * failure is chosen, and the controller's BatchRows finds the row that holds the picture now; the
 * reverse lookup tells which images the rows leaving or entering the list belong to.
 */
#include "batchreporter.h"

#include "batchcontroller.h"
#include "batchrows.h"
#include "desktop/desktopnotifier.h"
#include "desktop/shell.h"
#include "pipeline/batchreport.h"
#include "widgets/batchresults.h"
#include "widgets/imagelistwidget.h"

#include <QWidget>

#include <utility>

namespace app {

namespace {

// Goes out as the notification's action key and is compared with what comes back in
// notificationAction().
const QString OpenFolderAction = QStringLiteral("open-folder");

} // namespace

BatchReporter::BatchReporter(const Parts &parts, QObject *parent) : QObject(parent), m_parts(parts)
{
    using Batch = BatchController;
    connect(&parts.batch, &Batch::batchStarted, this, &BatchReporter::batchStarted);
    connect(&parts.batch, &Batch::progressChanged, this, &BatchReporter::progressChanged);
    connect(&parts.batch, &Batch::batchReported, this, &BatchReporter::batchReported);
    using Results = widgets::BatchResults;
    connect(&parts.results, &Results::failureChosen, this, &BatchReporter::findRow);
    connect(&parts.results, &Results::openDestinationClicked, this,
            &BatchReporter::openDestination);
    // A row moved in the list leaves it and comes back.
    const QAbstractItemModel *rows = parts.list.model();
    // Heard before the removal, not after: rowsMoving() asks for the keys of the leaving rows,
    // which the model can give only while it still holds them.
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsMoving(first, last, false); });
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsMoving(first, last, true); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &BatchReporter::rowsRemoved);
    connect(rows, &QAbstractItemModel::modelReset, this, &BatchReporter::rowsRemoved);
    if (parts.notifier) {
        connect(parts.notifier, &desktop::DesktopNotifier::actionInvoked, this,
                &BatchReporter::notificationAction);
    }
}

void BatchReporter::batchStarted()
{
    // The view of the last batch would speak of rows this one takes anew.
    m_parts.results.hide();
}

void BatchReporter::progressChanged(int done, int total)
{
    // A user who looks at the window sees the status bar.
    if (!m_parts.notifier || m_parts.window.isActiveWindow())
        return;
    // With 3 of 12 done the launcher gets 0.25; a total of 0 gives 0.0 instead of a division by
    // zero.
    m_parts.notifier->setLauncherProgress(total > 0 ? double(done) / total : 0.0);
    m_launcherShown = true;
}

void BatchReporter::batchReported(const pipeline::BatchReport &report)
{
    m_destination = report.destination();
    m_failedImages.clear();
    QList<widgets::BatchResults::Failure> failures;
    for (const pipeline::BatchFailure &failure : report.failures()) {
        failures.append({failure.image, failure.input, failure.reason});
        m_failedImages.append(failure.image);
    }
    m_parts.results.showResults(report.outcome(), report.counts(), failures);
    showWhichAreFindable(); // rows removed during the batch are not

    if (!m_parts.notifier)
        return;
    // Comes before the check of the window, as progress shown while the user was away must go even
    // when the window is active again by now.
    if (std::exchange(m_launcherShown, false))
        m_parts.notifier->hideLauncherProgress();
    if (!m_parts.window.isActiveWindow())
        m_parts.notifier->notify(
            {report.oneLine(), QString(), {{OpenFolderAction, tr("Open Folder")}}});
}

void BatchReporter::findRow(int image)
{
    const int row = m_parts.batch.batchRows().rowOf(image);
    if (row < 0) {
        m_parts.results.setFindable(image, false);
        return;
    }
    widgets::ImageListWidget &list = m_parts.list;
    const QModelIndex index = list.model()->index(row, 0);
    list.setCurrentIndex(index);
    list.scrollTo(index);
}

void BatchReporter::rowsMoving(int first, int last, bool arrived)
{
    // While a batch runs the marks are its own, not those of the view's.
    if (m_parts.batch.isConverting())
        return;
    for (int row = first; row <= last; ++row) {
        // -1 marks a row the batch did not take, while 0 is its first image. Stored pictures have
        // numbers too, so the view is also told of images that are not among its failures.
        if (const int image = m_parts.batch.batchRows().imageAt(row); image >= 0)
            m_parts.results.setFindable(image, arrived);
    }
}

void BatchReporter::rowsRemoved()
{
    // Nothing left that the view could point at.
    if (m_parts.list.rowCount() == 0)
        m_parts.results.hide();
}

// Makes up for rowsMoving(), which ignores what happens to the list while a batch runs: each
// failure's row is looked up once at the end.
void BatchReporter::showWhichAreFindable()
{
    for (const int image : std::as_const(m_failedImages))
        m_parts.results.setFindable(image, m_parts.batch.batchRows().rowOf(image) >= 0);
}

void BatchReporter::openDestination()
{
    if (!m_parts.shell.openFile(m_destination))
        Q_EMIT errorOccurred(tr("The desktop has no file manager to open this folder."));
}

void BatchReporter::notificationAction(const QString &key)
{
    if (key == OpenFolderAction)
        openDestination();
}

} // namespace app
