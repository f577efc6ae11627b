#include "mainwindow.h"

#include "batchreporter.h"
#include "conversioncontroller.h"
#include "folderchooser.h"
#include "helpmenu.h"
#include "imagelist/imagefiles.h"
#include "imagelistcontroller.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/oserror.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "ui_mainwindow.h"
#include "widgets/outputnamesdialog.h"
#include "widgets/themedicon.h"
#include "windowicons.h"
#include "windowkeys.h"
#include "windowplacement.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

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
    initResources();
    m_ui->setupUi(this);
    setWindowTitle(m_identity.title);
    m_images = std::make_unique<ImageListController>(*m_ui->imageList, m_environment.dialogs,
                                                     m_environment.shell, *m_folders, this);
    m_conversions = std::make_unique<ConversionController>(
        ConversionController::Views{*m_ui->imageList, *m_ui->previewPane},
        QDir(m_environment.applicationFolder).filePath(QStringLiteral("gmic")), this);
    m_batchReporter = std::make_unique<BatchReporter>(
        BatchReporter::Parts{*this, *m_conversions, *m_ui->imageList, *m_ui->batchResults,
                             m_environment.shell, m_environment.notifier});
    // About a second after the window opens, the update check asks the
    // maker's site.
    m_help = new HelpMenu(this, m_environment, m_identity, m_ui->actionUpdateNotifications);
    setUpMenusAndList();
    connectControls();
    applySettings();
    clearList();
    m_built = true;
}

MainWindow::~MainWindow() = default;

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
        m_listMenu->popup(m_ui->imageList->viewport()->mapToGlobal(at));
    });

    // Held down, the toolbar's folder button offers the walk of sub-folders too.
    auto *folderMenu = new QMenu(m_ui->addFolderButton);
    folderMenu->addActions({m_ui->actionAddFolder, m_ui->actionAddFolderTree});
    m_ui->addFolderButton->setMenu(folderMenu);
    m_ui->addFolderButton->setPopupMode(QToolButton::DelayedPopup);
    addAction(m_ui->actionOnlineHelp); // F1 from anywhere in the window, menu closed or not
    assignShortcuts(*m_ui);
    themeIcons(*new widgets::ThemedIcons(this), *m_ui);
    // The hidden log keeps a few lines of the tool's output.
    QPlainTextEdit &log = *m_ui->commandLog;
    log.setFixedHeight(4 * log.fontMetrics().lineSpacing() + 2 * log.frameWidth() +
                       log.horizontalScrollBar()->sizeHint().height());
    // The designed size; a larger font or longer texts make it larger.
    resize(
        QSize(478, 474 + m_ui->menuBar->sizeHint().height() + m_ui->statusBar->sizeHint().height())
            .expandedTo(minimumSizeHint()));
}

void MainWindow::connectControls()
{
    using List = widgets::ImageListWidget;
    using Panel = widgets::SettingsPanel;
    using Status = widgets::StatusBar;
    using Images = ImageListController;
    using Conversions = ConversionController;
    const Ui::MainWindow &ui = *m_ui;
    ImageListController *images = m_images.get();
    ConversionController *conversions = m_conversions.get();
    connect(ui.actionAddFiles, &QAction::triggered, images, &Images::addFiles);
    connect(ui.actionAddFolder, &QAction::triggered, images, &Images::addFolder);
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
    connect(ui.actionResetToDefaults, &QAction::triggered, this, &MainWindow::resetToDefaults);
    connect(ui.actionShowPreview, &QAction::triggered, this, &MainWindow::togglePreview);
    connect(ui.actionUndo, &QAction::triggered, images, &Images::undo);
    connect(ui.actionAddFolderTree, &QAction::triggered, images, &Images::addFolderTree);
    connect(ui.actionKeepFolderStructure, &QAction::triggered, this, [this](bool on) {
        handOverChoices();
        storeSetting([on](WindowSettings &settings) { settings.setKeepsFolderStructure(on); });
    });
    connect(&ui.imageList->undoStack(), &QUndoStack::canUndoChanged, ui.actionUndo,
            &QAction::setEnabled);
    // Only a batch, a removal or its undo changes which rows were converted
    // or failed; a row added has neither, so adds do not ask again.
    connect(images, &Images::rowsRemovedOrRestored, this, &MainWindow::enableBatchFollowUps);
    connect(ui.actionConvertFailedAgain, &QAction::triggered, this, [this] {
        m_conversions->startBatch(m_settings->parallel(), Conversions::BatchScope::Failed);
    });
    connect(ui.actionRemoveConverted, &QAction::triggered, this, [this] {
        //: The step Undo takes back.
        m_images->removeRows(m_conversions->batchRows().storedRows(),
                             tr("Remove Converted from List"));
    });
    connect(ui.actionKeepCameraInformation, &QAction::triggered, this, [this](bool on) {
        handOverChoices();
        storeSetting([on](WindowSettings &settings) { settings.setKeepsCameraInformation(on); });
    });
    connect(ui.actionOutputNames, &QAction::triggered, this, &MainWindow::chooseOutputNames);

    connect(ui.imageList, &List::filesDropped, images, &Images::addUrls);
    connect(ui.imageList, &List::deleteKeyPressed, images, &Images::deleteSelected);
    connect(ui.imageList, &List::rowsReordered, this, &MainWindow::clearFailureMarks);
    connect(images, &Images::listChanged, this, &MainWindow::listChanged);
    connect(images, &Images::errorOccurred, this, &MainWindow::showError);
    connect(images, &Images::errorsOccurred, this, &MainWindow::showErrors);
    connect(images, &Images::checkingChanged, this,
            [this](bool checking) { m_checkingCursor.setBusy(checking); });

    connect(ui.settingsPanel, &Panel::choicesChanged, this, &MainWindow::handOverChoices);
    connect(conversions, &Conversions::scaleRaised, ui.settingsPanel, &Panel::setScale);
    connect(ui.settingsPanel, &Panel::formatChosen, this, [this](const QString &format) {
        storeSetting([&](WindowSettings &settings) { settings.setFormat(format); });
    });
    connect(ui.settingsPanel, &Panel::destinationChanged, this, [this](const QString &text) {
        storeSetting([&](WindowSettings &settings) { settings.setDestination(text); });
    });
    connect(ui.settingsPanel, &Panel::scaleChanged, this, [this](int scale) {
        storeSetting([&](WindowSettings &settings) { settings.setScale(scale); });
    });
    connect(ui.settingsPanel, &Panel::blockSizeChanged, this, [this](int pixels) {
        storeSetting([&](WindowSettings &settings) { settings.setBlockSize(pixels); });
    });
    connect(ui.settingsPanel, &Panel::qualityChanged, this, [this](int quality) {
        storeSetting([&](WindowSettings &settings) { settings.setQuality(quality); });
    });
    connect(ui.settingsPanel, &Panel::chooseDestinationClicked, this,
            &MainWindow::chooseDestination);
    connect(ui.settingsPanel, &Panel::convertClicked, this, &MainWindow::convertOrStop);
    for (const QKeySequence &keys : convertKeys()) {
        auto *convert = new QShortcut(keys, this);
        connect(convert, &QShortcut::activated, this, &MainWindow::convertOrStop);
    }
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, conversions, &Conversions::stopBatch);

    connect(conversions, &Conversions::errorOccurred, this, &MainWindow::showError);
    connect(conversions, &Conversions::statusChanged, ui.statusBar, &Status::setStatusText);
    connect(conversions, &Conversions::logChanged, ui.commandLog, &QPlainTextEdit::setPlainText);
    connect(conversions, &Conversions::batchStarted, this, &MainWindow::batchStarted);
    connect(conversions, &Conversions::progressChanged, ui.statusBar, &Status::showProgress);
    connect(conversions, &Conversions::batchFinished, this, &MainWindow::batchFinished);

    // The pane's own buttons come and go with it.
    using Pane = widgets::PreviewPane;
    connect(ui.previewPane, &Pane::visibilityChanged, ui.compareButton, &QWidget::setVisible);
    connect(ui.previewPane, &Pane::visibilityChanged, ui.actualSizeButton, &QWidget::setVisible);
    connect(ui.compareButton, &QToolButton::toggled, ui.previewPane, &Pane::setComparing);
    connect(ui.actualSizeButton, &QToolButton::toggled, conversions, &Conversions::setActualSize);
    connect(conversions, &Conversions::actualSizeChanged, ui.actualSizeButton,
            &QToolButton::setChecked);
    connect(m_batchReporter.get(), &BatchReporter::errorOccurred, this, &MainWindow::showError);

    // Regions: drawn on the pane, kept with the row, one undo step each.
    QAction *regions = ui.actionRegions;
    ui.regionsButton->setDefaultAction(regions);
    connect(ui.previewPane, &Pane::visibilityChanged, ui.regionsButton, &QWidget::setVisible);
    connect(ui.previewPane, &Pane::visibilityChanged, this, [regions](bool visible) {
        if (!visible)
            regions->setChecked(false);
        regions->setEnabled(visible);
    });
    connect(regions, &QAction::toggled, this, [this](bool on) {
        m_ui->previewPane->setRegionsMode(on);
        m_ui->actionDeleteRegion->setEnabled(on);
        if (on)
            m_ui->previewPane->setFocus();
    });
    connect(ui.previewPane, &Pane::regionsModeChanged, regions, &QAction::setChecked);
    connect(ui.actionDeleteRegion, &QAction::triggered, ui.previewPane, &Pane::deleteSelectedArea);
    connect(ui.previewPane, &Pane::areasEdited, this, [this](const QList<QRect> &areas) {
        const widgets::ImageListWidget &list = *m_ui->imageList;
        if (m_ui->previewPane->source() == list.currentPath())
            //: The step Undo takes back: regions drawn, moved, resized or deleted.
            m_ui->imageList->setRowAreas(list.currentRow(), areas, tr("Edit Regions"));
    });
    connect(ui.actionCopyRegions, &QAction::triggered, images, &Images::copyAreasToSelected);
    connect(ui.actionFindFaces, &QAction::triggered, images, &Images::findFaces);
    connect(images, &Images::statusChanged, ui.statusBar, &Status::setStatusText);
    // Beside the pane, the regions button offers what else concerns regions.
    auto *regionsMenu = new QMenu(ui.regionsButton);
    regionsMenu->addActions({ui.actionFindFaces, ui.actionCopyRegions, ui.actionDeleteRegion});
    ui.regionsButton->setMenu(regionsMenu);
    ui.regionsButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ui.imageList, &List::areasChanged, this, &MainWindow::showCurrentAreas);
    connect(ui.imageList, &QTreeWidget::itemSelectionChanged, this, &MainWindow::showCurrentAreas);
    connect(ui.imageList->model(), &QAbstractItemModel::rowsRemoved, this,
            &MainWindow::showCurrentAreas);
}

void MainWindow::showCurrentAreas()
{
    const widgets::ImageListWidget &list = *m_ui->imageList;
    const int row = list.currentRow();
    m_ui->previewPane->setAreas(list.rowAreas(row));
    m_ui->actionCopyRegions->setEnabled(!list.rowAreas(row).isEmpty() &&
                                        list.selectionModel()->selectedRows().size() > 1);
}

void MainWindow::applySettings()
{
    m_settings = std::make_unique<WindowSettings>(settings::chooseSettingsFolder(
        m_environment.applicationFolder, m_identity.companyName, m_identity.productName));
    // The setters fire the change handlers, which write each value back.
    widgets::SettingsPanel &panel = *m_ui->settingsPanel;
    const QString destination = m_settings->destination();
    panel.setDestination(destination.isEmpty() ? platform::desktopFolder() : destination);
    panel.setFormat(m_settings->format());
    panel.setScale(m_settings->scale());
    // Stored only once the user has chosen pixels.
    if (const int pixels = m_settings->blockSize(); pixels > 0)
        panel.setBlockSize(pixels);
    panel.setQuality(m_settings->quality());
    m_ui->actionShowPreview->setChecked(m_settings->showPreview());
    m_ui->actionKeepCameraInformation->setChecked(m_settings->keepsCameraInformation());
    m_ui->actionKeepFolderStructure->setChecked(m_settings->keepsFolderStructure());
    handOverChoices();
    m_conversions->setPreviewEnabled(m_settings->showPreview());
}

void MainWindow::handOverChoices()
{
    const widgets::SettingsPanel &panel = *m_ui->settingsPanel;
    // The names are those stored, also when the file could not be written:
    // the store keeps them for its next save.
    m_conversions->setChoices(pipeline::BatchChoices{
        .effect = panel.isSimpleEffect() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree,
        .scale = panel.scale(),
        .blockSize = panel.blockSize(),
        .format = panel.format(),
        .quality = panel.quality(),
        .destination = panel.destination(),
        .keepsCameraInformation = m_ui->actionKeepCameraInformation->isChecked(),
        .keepsFolderStructure = m_ui->actionKeepFolderStructure->isChecked(),
        .namePattern = m_settings->namePattern(),
        .takenNames = m_settings->skipsTakenNames() ? pipeline::TakenNames::Skip
                                                    : pipeline::TakenNames::AddNumber,
    });
}

QString MainWindow::settingsFolder() const
{
    return m_settings->folder();
}

void MainWindow::addPaths(const QStringList &paths)
{
    m_images->addPaths(paths);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    // The first placement: within the screen's free area, centred. On a
    // small screen, or at a large scale, the designed size may not fit; the
    // menu bar must never start above the screen.
    m_shown = true;
    if (const QScreen *where = screen()) {
        const QRect available = where->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        resize(size().boundedTo(available.size() - frame));
        move(firstPlace(frameGeometry().size(), available) - frameGeometry().topLeft() + pos());
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // No work goes on once the window is gone.
    m_conversions->stopBatch();
    m_conversions->cancelPreview();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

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
    m_environment.dialogs.showMessage(this, text, tr("ERROR"), platform::MessageIcon::Error);
}

void MainWindow::showErrors(const QString &text, const QString &details)
{
    m_environment.dialogs.showMessage(this, text, tr("ERROR"), platform::MessageIcon::Error,
                                      details);
}

void MainWindow::clearList()
{
    m_ui->previewPane->hide(); // the splitter's handle hides with its pane
    m_images->clear();
}

void MainWindow::listChanged()
{
    m_ui->statusBar->setSummaryText(QString()); // it belongs to the "Completed" it stood beside
    m_ui->statusBar->setStatusText(imagelist::countText(m_ui->imageList->rowCount()));
    clearFailureMarks();
}

void MainWindow::enableBatchFollowUps()
{
    const bool idle = !m_conversions->isConverting();
    const BatchRows &rows = m_conversions->batchRows();
    m_ui->actionConvertFailedAgain->setEnabled(idle && !rows.failedRows().isEmpty());
    m_ui->actionRemoveConverted->setEnabled(idle && !rows.storedRows().isEmpty());
}

void MainWindow::clearFailureMarks()
{
    if (!m_conversions->isConverting())
        m_ui->imageList->clearMarks();
}

void MainWindow::exit()
{
    close();
    Q_EMIT terminateRequested();
}

void MainWindow::resetToDefaults()
{
    if (m_settings->isDiscarded())
        return; // already restarting
    using platform::MessageResult;
    const MessageResult answer = m_environment.dialogs.message(
        {this,
         //: Asked before the settings go back to their defaults, which
         //: starts the program anew.
         tr("Restart Application?"),
         tr("Confirmation"),
         platform::MessageIcon::Question,
         {{MessageResult::Yes, tr("Yes")}, {MessageResult::No, tr("No")}}});
    if (answer != MessageResult::Yes)
        return;
    m_conversions->stopBatch();
    m_conversions->cancelPreview();
    // This instance must not write the file again: the new one starts from
    // the defaults.
    m_settings->discard();
    m_environment.shell.startProgram(m_environment.executablePath);
    Q_EMIT terminateRequested();
}

template <typename Write> void MainWindow::storeSetting(Write write)
{
    try {
        write(*m_settings);
    } catch (const platform::OSError &error) {
        // The value stays in the store and goes out with the next save. At
        // start-up the box waits for the event loop: shown from here, its own
        // loop would run before what ends the program on a request to end is
        // connected.
        const auto show = [this, text = error.text()] { showError(text); };
        if (m_built)
            show();
        else
            QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
    }
}

void MainWindow::togglePreview()
{
    // The action has already toggled its own check mark.
    const bool on = m_ui->actionShowPreview->isChecked();
    storeSetting([on](WindowSettings &settings) { settings.setShowPreview(on); });
    m_conversions->setPreviewEnabled(on);
}

void MainWindow::chooseOutputNames()
{
    // Window-modal without a loop of its own: a running batch goes on.
    auto *dialog = new widgets::OutputNamesDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPattern(m_settings->namePattern());
    dialog->setSkipsTakenNames(m_settings->skipsTakenNames());
    const widgets::SettingsPanel &panel = *m_ui->settingsPanel;
    // The current picture's name, when there is one; the dialog's own else.
    const platform::FileName current = m_ui->imageList->currentName();
    const pipeline::NameFields example{
        .name = current.isEmpty() ? QString() : pipeline::OutputNames::sourceName(current),
        .effect = panel.isSimpleEffect() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree,
        .scale = panel.scale(),
        .number = 1};
    dialog->setExample(example, panel.format());
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString pattern = dialog->pattern();
        const bool skips = dialog->skipsTakenNames();
        // Stored only when changed: untouched, the file stays as it was.
        if (pattern != m_settings->namePattern())
            storeSetting([&](WindowSettings &settings) { settings.setNamePattern(pattern); });
        if (skips != m_settings->skipsTakenNames())
            storeSetting([&](WindowSettings &settings) { settings.setSkipsTakenNames(skips); });
        handOverChoices();
    });
    dialog->open();
}

void MainWindow::chooseDestination()
{
    for (const QString &folder : m_folders->choose(false)) {
        if (!folder.trimmed().isEmpty())
            m_ui->settingsPanel->setDestination(folder);
    }
}

void MainWindow::convertOrStop()
{
    if (m_conversions->isConverting())
        m_conversions->stopBatch();
    else
        m_conversions->startBatch(m_settings->parallel());
}

void MainWindow::batchStarted()
{
    m_ui->settingsPanel->setConverting(true);
    m_batchCursor.setBusy(true);
    m_ui->statusBar->setSummaryText(QString());
    enableBatchFollowUps();
}

void MainWindow::batchFinished(const QString &summary)
{
    m_ui->settingsPanel->setConverting(false);
    m_ui->statusBar->hideProgress();
    m_batchCursor.setBusy(false);
    m_ui->statusBar->setSummaryText(summary);
    enableBatchFollowUps();
    m_environment.shell.beep();
}

} // namespace app
