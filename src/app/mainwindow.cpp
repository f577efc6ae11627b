/*
 * Builds the main window and joins its parts: the constructor makes the controllers for the
 * picture list, batches, preview, regions, help and settings, and connectControls() ties their
 * signals to actions, widgets and one another. Work goes from an action, shortcut or drop into a
 * controller and comes back by signal to the status bar, the log, a message box or the slots here.
 * Construction order matters, since later controllers take references to earlier ones and the
 * connections need them all. Closing the window and restarting both stop the batch and the preview
 * through endWork().
 */
#include "mainwindow.h"

#include "batchcontroller.h"
#include "batchreporter.h"
#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "folderchooser.h"
#include "helpmenu.h"
#include "imagelist/imagefiles.h"
#include "imagelistcontroller.h"
#include "previewcontroller.h"
#include "regionscontroller.h"
#include "settingscontroller.h"
#include "ui_mainwindow.h"
#include "widgets/themedicon.h"
#include "windowicons.h"
#include "windowkeys.h"
#include "windowplacement.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and does not
// work inside one. Without the call the linker may drop the resource's own registration from a
// static library, and its paths would then not resolve.
static void initResources()
{
    // The artwork is compiled into this static library.
    Q_INIT_RESOURCE(tessaloom);
}

namespace app {

MainWindow::MainWindow(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_environment(environment),
      m_identity(environment.identity ? *environment.identity
                                      : identity::readIdentity(environment.executablePath)),
      m_folders(std::make_unique<FolderChooser>(environment.dialogs, this))
{
    // Comes before setupUi(), so that artwork the form refers to is registered by the time its
    // widgets load it.
    initResources();
    m_ui->setupUi(this);
    setWindowTitle(m_identity.title);
    const Ui::MainWindow &ui = *m_ui;
    // Made ahead of the regions controller, which is handed *m_images below.
    m_images = std::make_unique<ImageListController>(*ui.imageList, m_environment.dialogs,
                                                     m_environment.shell, *m_folders, this);
    // The batch and the preview get the same tool folder: an application folder of "/opt/app"
    // gives "/opt/app/gmic". The path is only put together here; nothing checks that it exists.
    const QString tools = QDir(m_environment.applicationFolder).filePath(QStringLiteral("gmic"));
    m_batch = std::make_unique<BatchController>(BatchController::Views{*ui.imageList}, tools, this);
    // Takes *m_batch, so the batch controller has to exist first.
    m_preview = std::make_unique<PreviewController>(
        PreviewController::Views{*ui.imageList, *ui.previewPane}, tools, *m_batch, this);
    m_batchReporter = std::make_unique<BatchReporter>(
        BatchReporter::Parts{*this, *m_batch, *ui.imageList, *ui.batchResults, m_environment.shell,
                             m_environment.notifier});
    // About a second after the window opens, the update check asks the
    // maker's site.
    m_help = new HelpMenu(this, m_environment, m_identity, ui.actionUpdateNotifications);
    setUpMenusAndList();
    m_regions = std::make_unique<RegionsController>(
        RegionsController::Parts{*ui.imageList, *ui.previewPane, *m_images, *ui.regionsButton,
                                 *ui.actionRegions, *ui.actionDeleteRegion, *ui.actionCopyRegions,
                                 *ui.actionFindFaces},
        this);
    m_settings = std::make_unique<SettingsController>(
        SettingsController::Parts{*this, *m_folders, *ui.settingsPanel, *ui.imageList,
                                  *ui.actionShowPreview, *ui.actionKeepCameraInformation,
                                  *ui.actionKeepFolderStructure, *ui.actionOutputNames,
                                  *ui.actionResetToDefaults},
        m_environment, m_identity, this);
    // Needs each controller made above, m_help included. It runs before apply() and clearList() so
    // that what those two signal already reaches its receivers.
    connectControls();
    m_settings->apply();
    // The list has no rows yet, so clear() just emits listChanged, and listChanged() puts the
    // count for 0 rows in the status bar. Before connectControls() that signal would go unheard.
    clearList();
}

// Defined here because the unique_ptr members can only delete types that are complete, as they are
// with this file's includes.
MainWindow::~MainWindow() = default;

// Fills the list's context menu and the folder button's menu with the form's own QAction objects.
// An action switched on or off elsewhere therefore changes here too, and connectControls() needs
// no second connection for these menus.
void MainWindow::setUpMenusAndList()
{
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    m_listMenu->addActions(
        {m_ui->actionOpen, m_ui->actionOpenFolderLocation, m_ui->actionProperties});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_ui->actionDeleteSelected, m_ui->actionDeleteAll, m_ui->actionUndo});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_ui->actionConvertFailedAgain, m_ui->actionRemoveConverted});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_ui->actionCopyRegions, m_ui->actionFindFaces});
    connect(m_ui->imageList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A scroll area reports the position in its viewport's coordinates, so mapping from the
        // list widget itself would put the menu off by the frame and header. popup() returns at
        // once instead of running an event loop of its own.
        m_listMenu->popup(m_ui->imageList->viewport()->mapToGlobal(at));
    });

    // Held down, the toolbar's folder button offers the walk of sub-folders too.
    auto *folderMenu = new QMenu(m_ui->addFolderButton);
    folderMenu->addActions({m_ui->actionAddFolder, m_ui->actionAddFolderTree});
    m_ui->addFolderButton->setMenu(folderMenu);
    m_ui->addFolderButton->setPopupMode(QToolButton::DelayedPopup);
    addAction(m_ui->actionOnlineHelp); // F1 from anywhere in the window, menu closed or not
    assignShortcuts(*m_ui);
    // The icon keeper has the window as its parent, which frees it.
    themeIcons(*new widgets::ThemedIcons(this), *m_ui);
    // The hidden log keeps a few lines of the tool's output.
    QPlainTextEdit &log = *m_ui->commandLog;
    // Four text lines, the frame above and below, and room for a horizontal scroll bar: with a
    // line spacing of 15, a frame of 1 and a bar of 14 that is 60 + 2 + 14 = 76 pixels.
    log.setFixedHeight(4 * log.fontMetrics().lineSpacing() + 2 * log.frameWidth() +
                       log.horizontalScrollBar()->sizeHint().height());
    // The designed size; a larger font or longer texts make it larger.
    resize(
        QSize(478, 474 + m_ui->menuBar->sizeHint().height() + m_ui->statusBar->sizeHint().height())
            .expandedTo(minimumSizeHint()));
}

// Makes the connections between controllers, actions and widgets. The lambdas capture plain
// pointers, so the controllers have to stay the same objects for as long as the connections live.
void MainWindow::connectControls()
{
    using List = widgets::ImageListWidget;
    using Panel = widgets::SettingsPanel;
    using Status = widgets::StatusBar;
    using Images = ImageListController;
    const Ui::MainWindow &ui = *m_ui;
    ImageListController *images = m_images.get();
    BatchController *batch = m_batch.get();
    PreviewController *preview = m_preview.get();
    SettingsController *settings = m_settings.get();
    connect(ui.actionAddFiles, &QAction::triggered, images, &Images::addFiles);
    connect(ui.actionAddFolder, &QAction::triggered, images, &Images::addFolder);
    // Goes through the window's clearList(), not straight to the controller, so that the preview
    // pane is hidden as well.
    connect(ui.actionClear, &QAction::triggered, this, &MainWindow::clearList);
    connect(ui.actionDeleteSelected, &QAction::triggered, images, &Images::deleteSelected);
    connect(ui.actionOpen, &QAction::triggered, images, &Images::openSelected);
    connect(ui.actionOpenFolderLocation, &QAction::triggered, images,
            &Images::showSelectedInFolder);
    connect(ui.actionProperties, &QAction::triggered, images, &Images::showSelectedProperties);
    connect(ui.actionExit, &QAction::triggered, this, &MainWindow::exit);
    connect(ui.actionOnlineHelp, &QAction::triggered, m_help, &HelpMenu::openHelp);
    connect(ui.actionSendFeedback, &QAction::triggered, m_help, &HelpMenu::sendFeedback);
    connect(ui.actionAbout, &QAction::triggered, m_help, &HelpMenu::showAbout);
    connect(ui.actionUndo, &QAction::triggered, images, &Images::undo);
    connect(ui.actionAddFolderTree, &QAction::triggered, images, &Images::addFolderTree);
    connect(ui.actionFindFaces, &QAction::triggered, images, &Images::findFaces);
    connect(&ui.imageList->undoStack(), &QUndoStack::canUndoChanged, ui.actionUndo,
            &QAction::setEnabled);
    // Only a batch, a removal or its undo changes which rows were converted
    // or failed; a row added has neither, so adds do not ask again.
    connect(images, &Images::rowsRemovedOrRestored, batch, &BatchController::checkFollowUps);
    connect(batch, &BatchController::followUpsChanged, this,
            [failedAgain = ui.actionConvertFailedAgain,
             removeConverted = ui.actionRemoveConverted](bool failed, bool converted) {
                failedAgain->setEnabled(failed);
                removeConverted->setEnabled(converted);
            });
    connect(ui.actionConvertFailedAgain, &QAction::triggered, this, [batch, settings] {
        // parallel() is asked when the action is triggered, so a setting changed since the window
        // opened counts.
        batch->startBatch(settings->parallel(), BatchController::BatchScope::Failed);
    });
    connect(ui.actionRemoveConverted, &QAction::triggered, this, [this] {
        //: The step Undo takes back.
        m_images->removeRows(m_batch->batchRows().storedRows(), tr("Remove Converted from List"));
    });

    connect(ui.imageList, &List::filesDropped, images, &Images::addUrls);
    connect(ui.imageList, &List::deleteKeyPressed, images, &Images::deleteSelected);
    connect(ui.imageList, &List::rowsReordered, batch, &BatchController::clearFailureMarks);
    // Emitted for each picture checked, accepted or refused, so adding many files runs the slot
    // many times.
    connect(images, &Images::listChanged, this, &MainWindow::listChanged);
    connect(images, &Images::errorOccurred, this, &MainWindow::showError);
    connect(images, &Images::errorsOccurred, this, &MainWindow::showErrors);
    // Has a cursor object apart from m_batchCursor, since checks and batches begin and end
    // independently of each other.
    connect(images, &Images::checkingChanged, this,
            [this](bool checking) { m_checkingCursor.setBusy(checking); });
    connect(images, &Images::statusChanged, ui.statusBar, &Status::setStatusText);

    // The batch and the preview hear the same signal, so both work from the same choices.
    connect(settings, &SettingsController::choicesChanged, batch, &BatchController::setChoices);
    connect(settings, &SettingsController::choicesChanged, preview, &PreviewController::setChoices);
    connect(settings, &SettingsController::previewSwitched, preview,
            &PreviewController::setEnabled);
    connect(settings, &SettingsController::errorOccurred, this, &MainWindow::showError);
    // Work is ended before the restart. Once it has happened, the signal is passed on as
    // terminateRequested, without going through exit() and its close().
    connect(settings, &SettingsController::aboutToRestart, this, &MainWindow::endWork);
    connect(settings, &SettingsController::restarted, this, &MainWindow::terminateRequested);
    connect(batch, &BatchController::scaleRaised, ui.settingsPanel, &Panel::setScale);
    // One lambda serves the button and the shortcuts. Whether it starts or stops is left to the
    // batch controller, and parallel() is read at each use.
    const auto convertOrStop = [batch, settings] { batch->convertOrStop(settings->parallel()); };
    connect(ui.settingsPanel, &Panel::convertClicked, batch, convertOrStop);
    for (const QKeySequence &keys : convertKeys())
        connect(new QShortcut(keys, this), &QShortcut::activated, batch, convertOrStop);
    // Escape calls stopBatch() alone, so unlike the convert keys it can never start a batch.
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, batch, &BatchController::stopBatch);

    connect(batch, &BatchController::errorOccurred, this, &MainWindow::showError);
    connect(batch, &BatchController::statusChanged, ui.statusBar, &Status::setStatusText);
    // The preview writes to this log too, further down. setPlainText() replaces the whole text, so
    // the log shows whichever of the two reported last.
    connect(batch, &BatchController::logChanged, ui.commandLog, &QPlainTextEdit::setPlainText);
    connect(batch, &BatchController::batchStarted, this, &MainWindow::batchStarted);
    connect(batch, &BatchController::progressChanged, ui.statusBar, &Status::showProgress);
    connect(batch, &BatchController::batchFinished, this, &MainWindow::batchFinished);
    connect(m_batchReporter.get(), &BatchReporter::errorOccurred, this, &MainWindow::showError);

    // The pane's own buttons come and go with it.
    using Pane = widgets::PreviewPane;
    connect(ui.previewPane, &Pane::visibilityChanged, ui.compareButton, &QWidget::setVisible);
    connect(ui.previewPane, &Pane::visibilityChanged, ui.actualSizeButton, &QWidget::setVisible);
    connect(ui.compareButton, &QToolButton::toggled, ui.previewPane, &Pane::setComparing);
    connect(ui.actualSizeButton, &QToolButton::toggled, preview, &PreviewController::setActualSize);
    // Closes a loop with the connection above: the button sets the mode, and a mode changed by the
    // controller sets the button. It does not run on endlessly, because setChecked() emits toggled
    // only when the state really changes.
    connect(preview, &PreviewController::actualSizeChanged, ui.actualSizeButton,
            &QToolButton::setChecked);
    connect(preview, &PreviewController::statusChanged, ui.statusBar, &Status::setStatusText);
    connect(preview, &PreviewController::logChanged, ui.commandLog, &QPlainTextEdit::setPlainText);
}

QString MainWindow::settingsFolder() const
{
    return m_settings->folder();
}

void MainWindow::addPaths(const QStringList &paths)
{
    m_images->addPaths(paths);
}

// Places the window at its first showing only. Spontaneous events come from the window system, as
// when a minimized window is restored, and m_shown covers a later hide and show, so the user's own
// placement is kept.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    // Set before placing, so a show event raised by the placement itself does not place the window
    // again.
    m_shown = true;
    placeFirstTime(*this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // No work goes on once the window is gone.
    endWork();
    QMainWindow::closeEvent(event);
}

// Shared by closing and restarting. It stops the batch and the preview; picture checks are not
// touched here, and the image controller's destructor waits for those under way.
void MainWindow::endWork()
{
    m_batch->stopBatch();
    m_preview->cancel();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // An unaccepted enter event means Qt delivers no drop. Web addresses pass this test as well;
    // addUrls() leaves out what is not a local file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Takes drops that land on the window outside the list, whose own filesDropped signal leads to the
// same addUrls().
void MainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    m_images->addUrls(event->mimeData()->urls());
}

void MainWindow::showError(const QString &text)
{
    //: The title of an error message box.
    m_environment.dialogs.showMessage(this, text, tr("ERROR"), desktop::MessageIcon::Error);
}

void MainWindow::showErrors(const QString &text, const QString &details)
{
    m_environment.dialogs.showMessage(this, text, tr("ERROR"), desktop::MessageIcon::Error,
                                      details);
}

void MainWindow::clearList()
{
    m_ui->previewPane->hide(); // the splitter's handle hides with its pane
    // Emits listChanged either way: directly when the list is empty, otherwise through the undo
    // step that the removal makes.
    m_images->clear();
}

// Runs after the row is in or out, so the count is current: three pictures accepted one by one
// show the texts for 1, 2 and 3. Undoing a change of regions does not come here, as the image
// controller holds that step back.
void MainWindow::listChanged()
{
    m_ui->statusBar->setSummaryText(QString()); // it belongs to the "Completed" it stood beside
    m_ui->statusBar->setStatusText(imagelist::countText(m_ui->imageList->rowCount()));
    // Happens even when a picture was merely refused and the rows stayed as they were.
    m_batch->clearFailureMarks();
}

void MainWindow::exit()
{
    // Closing comes first, so closeEvent() has ended the work before anyone hears
    // terminateRequested.
    close();
    Q_EMIT terminateRequested();
}

// Sets the busy state that batchFinished() takes back; a change to one of the two needs its
// counterpart in the other. The old summary goes at once, so it does not stand beside the new
// progress.
void MainWindow::batchStarted()
{
    m_ui->settingsPanel->setConverting(true);
    m_batchCursor.setBusy(true);
    m_ui->statusBar->setSummaryText(QString());
}

void MainWindow::batchFinished(const QString &summary)
{
    m_ui->settingsPanel->setConverting(false);
    m_ui->statusBar->hideProgress();
    m_batchCursor.setBusy(false);
    // Stays until the next batch starts or the list changes, as both of those empty it.
    m_ui->statusBar->setSummaryText(summary);
    m_environment.shell.beep();
}

} // namespace app
