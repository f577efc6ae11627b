#include "mainwindow.h"

#include "about/aboutdialog.h"
#include "feedback/feedbackdialog.h"
#include "folderchooser.h"
#include "imagelist/imagechecker.h"
#include "imagelist/imagefiles.h"
#include "pipeline/batch.h"
#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "pipeline/privatefolder.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/oserror.h"
#include "platform/shell.h"
#include "settings.h"
#include "ui_mainwindow.h"
#include "web/postform.h"
#include "web/siteaddress.h"
#include "web/updatenotifications.h"
#include "web/updatestore.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidgetItem>

#include <utility>

static void initResources()
{
    // The artwork is compiled into this static library.
    Q_INIT_RESOURCE(tessaloom);
}

namespace app {

namespace {

void setBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

MainWindow::MainWindow(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_environment(environment),
      m_checker(new imagelist::ImageChecker(this)), m_batch(new pipeline::Batch(this)),
      m_preview(new pipeline::Preview(this))
{
    initResources();
    m_ui->setupUi(this);
    createStatusBarAndMenu();
    connectControls();

    m_identity = about::readIdentity(m_environment.executablePath);
    setWindowTitle(m_identity.title);
    m_settings = std::make_unique<WindowSettings>(chooseSettingsFolder(
        m_environment.applicationFolder, m_identity.companyName, m_identity.productName));
    // The setters fire the change handlers, which write each value back.
    widgets::SettingsPanel &panel = *m_ui->settingsPanel;
    const QString destination = m_settings->destination();
    panel.setDestination(destination.isEmpty() ? platform::desktopFolder() : destination);
    panel.setFormat(m_settings->format());
    panel.setScale(m_settings->scale());
    m_ui->actionShowPreview->setChecked(m_settings->showPreview());
    clearList();

    // About a second after the window opens, the update check asks the
    // maker's site; it ends at once when the window goes.
    web::UpdateNotifications::Setup updates;
    updates.productName = m_identity.productName;
    updates.check.title = m_identity.title;
    updates.check.version = m_identity.version;
    updates.check.storeFolder = web::defaultUpdateStoreFolder(m_identity.companyName);
    new web::UpdateNotifications(this, m_ui->actionUpdateNotifications, m_environment.shell,
                                 std::move(updates));
}

MainWindow::~MainWindow()
{
    // The batch and the preview end their tools before the folder they
    // work in goes; the cursor they changed goes back.
    if (m_batch->isRunning())
        setBusyCursor(false);
    if (m_checker->isBusy())
        setBusyCursor(false);
    delete m_checker;
    delete m_batch;
    delete m_preview;
}

void MainWindow::createStatusBarAndMenu()
{
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setMinimumWidth(50);
    m_ui->statusBar->addWidget(m_statusText);
    // How far a batch has come, and what it left undone.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    m_progress->setMaximumWidth(120);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->hide();
    m_ui->statusBar->addPermanentWidget(m_progress);
    m_summaryText = new QLabel(this);
    m_summaryText->setObjectName(QStringLiteral("summaryText"));
    m_ui->statusBar->addPermanentWidget(m_summaryText);

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    m_listMenu->addActions(
        {m_ui->actionOpen, m_ui->actionOpenFolderLocation, m_ui->actionProperties});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_ui->actionDeleteSelected, m_ui->actionDeleteAll});

    QHeaderView *header = m_ui->imageList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column : {1, 2}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, 50);
    }
    m_ui->actionOnlineHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(m_ui->actionOnlineHelp); // F1 from anywhere in the window, menu closed or not
    resize(478, 474 + m_ui->menuBar->sizeHint().height() + m_ui->statusBar->sizeHint().height());
}

void MainWindow::connectControls()
{
    using List = widgets::ImageListWidget;
    using Panel = widgets::SettingsPanel;
    const Ui::MainWindow &ui = *m_ui;
    connect(ui.addFilesButton, &QToolButton::clicked, this, &MainWindow::addFiles);
    connect(ui.addFolderButton, &QToolButton::clicked, this, &MainWindow::addFolder);
    connect(ui.actionAddFiles, &QAction::triggered, ui.addFilesButton, &QToolButton::click);
    connect(ui.actionAddFolder, &QAction::triggered, ui.addFolderButton, &QToolButton::click);
    connect(ui.actionClear, &QAction::triggered, this, &MainWindow::clearList);
    connect(ui.actionDeleteAll, &QAction::triggered, this, &MainWindow::clearList);
    connect(ui.actionDeleteSelected, &QAction::triggered, this, &MainWindow::deleteSelected);
    connect(ui.actionOpen, &QAction::triggered, this, &MainWindow::openSelected);
    connect(ui.actionOpenFolderLocation, &QAction::triggered, this,
            &MainWindow::showSelectedInFolder);
    connect(ui.actionProperties, &QAction::triggered, this, &MainWindow::showSelectedProperties);
    connect(ui.actionExit, &QAction::triggered, this, &MainWindow::exit);
    connect(ui.actionOnlineHelp, &QAction::triggered, this, &MainWindow::openHelp);
    connect(ui.feedbackButton, &QToolButton::clicked, this, &MainWindow::sendFeedback);
    connect(ui.actionSendFeedback, &QAction::triggered, this, &MainWindow::sendFeedback);
    connect(ui.helpButton, &QToolButton::clicked, this, &MainWindow::openHelp);
    connect(ui.aboutButton, &QToolButton::clicked, this, &MainWindow::showAbout);
    connect(ui.actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui.actionResetToDefaults, &QAction::triggered, this, &MainWindow::resetToDefaults);
    connect(ui.actionShowPreview, &QAction::triggered, this, &MainWindow::togglePreview);

    connect(ui.imageList, &List::filesDropped, this, &MainWindow::addUrls);
    connect(ui.imageList, &List::deleteKeyPressed, this, &MainWindow::deleteSelected);
    connect(ui.imageList, &List::rowsReordered, this, &MainWindow::clearFailureMarks);
    connect(ui.imageList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_listMenu->popup(m_ui->imageList->viewport()->mapToGlobal(at));
    });
    // Only a mouse click on a row previews; the keyboard only selects.
    connect(ui.imageList, &QAbstractItemView::clicked, this, &MainWindow::updatePreview);
    connect(ui.moveUpButton, &QToolButton::clicked, ui.imageList, &List::moveCurrentUp);
    connect(ui.moveDownButton, &QToolButton::clicked, ui.imageList, &List::moveCurrentDown);
    connect(ui.moveToTopButton, &QToolButton::clicked, ui.imageList, &List::moveCurrentToTop);
    connect(ui.moveToBottomButton, &QToolButton::clicked, ui.imageList, &List::moveCurrentToBottom);

    connect(ui.settingsPanel, &Panel::formatChosen, this, [this](const QString &format) {
        storeSetting([&](WindowSettings &settings) { settings.setFormat(format); });
    });
    connect(ui.settingsPanel, &Panel::destinationChanged, this, [this](const QString &text) {
        storeSetting([&](WindowSettings &settings) { settings.setDestination(text); });
    });
    connect(ui.settingsPanel, &Panel::scaleChanged, this, [this](int scale) {
        storeSetting([&](WindowSettings &settings) { settings.setScale(scale); });
        updatePreview();
    });
    connect(ui.settingsPanel, &Panel::effectChanged, this, &MainWindow::updatePreview);
    connect(ui.settingsPanel, &Panel::chooseDestinationClicked, this,
            &MainWindow::chooseDestination);
    connect(ui.settingsPanel, &Panel::convertClicked, this, &MainWindow::convertOrStop);
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, m_batch, &pipeline::Batch::stop);

    connect(m_checker, &imagelist::ImageChecker::accepted, this,
            [this](const QString &path, QSize size) {
                m_ui->imageList->addRow(path, size);
                listChanged();
            });
    connect(m_checker, &imagelist::ImageChecker::refused, this,
            [this](const QString &path, const QString &message) {
                showError(path + QStringLiteral("\r\r") + message);
                listChanged();
            });
    connect(m_checker, &imagelist::ImageChecker::busyChanged, this, &setBusyCursor);
    connect(m_batch, &pipeline::Batch::imageStarted, this, &MainWindow::batchImageStarted);
    connect(m_batch, &pipeline::Batch::imageFinished, this, &MainWindow::batchImageFinished);
    connect(m_batch, &pipeline::Batch::finished, this, &MainWindow::batchFinished);
    connect(m_preview, &pipeline::Preview::ready, this, [this](const QImage &picture) {
        m_ui->commandLog->setPlainText(m_preview->log().text());
        m_statusText->clear();
        m_ui->previewPane->setImage(picture);
    });
    connect(m_preview, &pipeline::Preview::failed, this, [this](const QString &reason) {
        m_ui->commandLog->setPlainText(m_preview->log().text());
        // The pane keeps what it showed.
        m_statusText->setText(QStringLiteral("No preview: ") + reason);
    });
}

QString MainWindow::settingsFolder() const
{
    return m_settings->folder();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    // The first placement: centred on the screen.
    m_shown = true;
    if (const QScreen *where = screen())
        move(where->availableGeometry().center() - frameGeometry().center() + pos());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // No work goes on once the window is gone.
    m_batch->stop();
    m_preview->cancel();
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
    addUrls(event->mimeData()->urls());
}

void MainWindow::addUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    addPaths(paths);
}

void MainWindow::addPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            m_checker->inspect(imagelist::folderImageFiles(path));
        else if (imagelist::isImageFile(path))
            m_checker->inspect({path});
    }
}

void MainWindow::addFiles()
{
    m_checker->inspect(m_environment.dialogs.openFiles(
        {this,
         QStringLiteral("Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")}));
}

void MainWindow::addFolder()
{
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, true, m_lastFolder))
        m_checker->inspect(imagelist::folderImageFiles(folder));
}

void MainWindow::showError(const QString &text)
{
    m_environment.dialogs.showMessage(this, text, QStringLiteral("ERROR"),
                                      platform::MessageIcon::Error);
}

void MainWindow::clearList()
{
    m_ui->imageList->clear();
    m_ui->previewPane->hide(); // the splitter's handle hides with its pane
    listChanged();
}

void MainWindow::deleteSelected()
{
    m_ui->imageList->removeSelectedRows();
    listChanged();
}

void MainWindow::listChanged()
{
    m_summaryText->clear(); // it belongs to the "Completed" it stood beside
    m_statusText->setText(imagelist::countText(m_ui->imageList->rowCount()));
    clearFailureMarks();
}

void MainWindow::clearFailureMarks()
{
    if (!m_batch->isRunning())
        m_ui->imageList->clearMarks();
}

void MainWindow::openSelected()
{
    if (const QString path = m_ui->imageList->currentPath(); !path.isEmpty())
        m_environment.shell.openFile(path);
}

void MainWindow::showSelectedInFolder()
{
    if (const QString path = m_ui->imageList->currentPath(); !path.isEmpty())
        m_environment.shell.showInFileManager(path);
}

void MainWindow::showSelectedProperties()
{
    if (const QString path = m_ui->imageList->currentPath(); !path.isEmpty())
        m_environment.shell.showProperties(path);
}

void MainWindow::exit()
{
    close();
    Q_EMIT terminateRequested();
}

void MainWindow::openHelp()
{
    m_environment.shell.openUrl(web::helpPageAddress(m_identity.productName));
}

void MainWindow::sendFeedback()
{
    // A new, empty window each time.
    feedback::FeedbackDialog dialog({m_identity.productName, m_identity.title, m_identity.version},
                                    m_environment.dialogs, m_environment.shell, web::systemPost(),
                                    web::siteHost(), this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    // A new window each time: it is modal and frees itself when it closes.
    auto *window =
        new about::AboutDialog({m_identity, windowIcon(), m_environment.applicationFolder,
                                web::siteHost(), m_environment.dialogs, m_environment.shell},
                               this);
    window->show();
}

void MainWindow::resetToDefaults()
{
    if (m_settings->isDiscarded())
        return; // already restarting
    using platform::MessageResult;
    const MessageResult answer = m_environment.dialogs.message(
        {this,
         QStringLiteral("Restart Application?"),
         QStringLiteral("Confirmation"),
         platform::MessageIcon::Question,
         {{MessageResult::Yes, QStringLiteral("Yes")}, {MessageResult::No, QStringLiteral("No")}}});
    if (answer != MessageResult::Yes)
        return;
    m_batch->stop();
    m_preview->cancel();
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
        // The value stays in the store and goes out with the next save.
        showError(error.text());
    }
}

void MainWindow::togglePreview()
{
    // The action has already toggled its own check mark.
    const bool on = m_ui->actionShowPreview->isChecked();
    storeSetting([on](WindowSettings &settings) { settings.setShowPreview(on); });
    if (!on) {
        m_preview->cancel();
        m_ui->previewPane->hide();
    } else if (m_ui->imageList->currentRow() >= 0) {
        updatePreview();
    }
}

void MainWindow::chooseDestination()
{
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, false, m_lastFolder)) {
        if (!folder.trimmed().isEmpty())
            m_ui->settingsPanel->setDestination(folder);
    }
}

QString MainWindow::toolFolder() const
{
    return QDir(m_environment.applicationFolder).filePath(QStringLiteral("gmic"));
}

QString MainWindow::privateFolder()
{
    if (!m_tempFolder) {
        // Private to this process (mode 0700) and removed at exit, so no
        // other user can plant or read anything in it.
        m_tempFolder = std::make_unique<pipeline::PrivateFolder>();
    }
    return m_tempFolder->isValid() ? m_tempFolder->path() : QString();
}

pipeline::Effect MainWindow::effect() const
{
    return m_ui->settingsPanel->isSimpleEffect() ? pipeline::Effect::Simple
                                                 : pipeline::Effect::Quadtree;
}

void MainWindow::updatePreview()
{
    if (!m_ui->actionShowPreview->isChecked() || m_batch->isRunning())
        return;
    const QString image = m_ui->imageList->currentPath();
    const QString tempFolder = privateFolder();
    if (image.isEmpty() || !QFileInfo(image).isFile() || tempFolder.isEmpty())
        return;
    m_statusText->setText(QStringLiteral("Generating Preview Image..."));
    m_ui->previewPane->reveal();
    m_preview->request({image, effect(), m_ui->settingsPanel->scale(),
                        m_ui->previewPane->size() * m_ui->previewPane->devicePixelRatioF(),
                        toolFolder(), tempFolder});
}

void MainWindow::convertOrStop()
{
    if (m_batch->isRunning()) {
        m_batch->stop();
        return;
    }
    const QString tool = pipeline::toolProgram(toolFolder());
    if (!QFileInfo::exists(tool))
        return showError(QStringLiteral("File not found!\r\r") + tool);
    const QString destination = m_ui->settingsPanel->destination();
    if (destination.isEmpty())
        return showError(QStringLiteral("Unable to create directory"));
    // Whether the folder could be made shows in every image failing.
    QDir().mkpath(pipeline::resolveDestination(destination));
    if (m_ui->settingsPanel->scale() == 0)
        m_ui->settingsPanel->setScale(1);

    m_preview->cancel();
    setBusyCursor(true);
    m_ui->imageList->clearMarks();
    m_summaryText->clear();
    m_progress->setValue(0);
    m_progress->show();
    m_ui->settingsPanel->setConverting(true);
    ++m_batchSerial;
    m_batchStarted = 0;
    m_batchDone = 0;
    m_batch->setParallel(m_settings->parallel(), platform::availableMemory());
    m_batch->start(toolFolder(), privateFolder(), [this] { return nextBatchImage(); });
}

std::optional<pipeline::BatchImage> MainWindow::nextBatchImage()
{
    // The list and the controls are read afresh for every image: what the
    // user changes meanwhile applies to the rest. Rows are followed by
    // what they hold, so removing or moving others skips nothing.
    widgets::ImageListWidget &list = *m_ui->imageList;
    const int row = list.firstRowNotTakenBy(m_batchSerial);
    if (row < 0)
        return std::nullopt;
    list.takeRow(row, m_batchSerial);
    m_nextBatchRow = list.rowIndex(row);
    const QTreeWidgetItem *item = list.topLevelItem(row);
    const QSize size(item->text(1).toInt(), item->text(2).toInt());
    const widgets::SettingsPanel &panel = *m_ui->settingsPanel;
    return pipeline::BatchImage{list.rowPath(row), panel.destination(), panel.format(),
                                effect(),          panel.scale(),       size};
}

void MainWindow::batchImageStarted(int index, const QString &input)
{
    // The batch starts an image right after taking its row.
    m_batchRows.insert(index, std::exchange(m_nextBatchRow, QPersistentModelIndex()));
    ++m_batchStarted;
    m_statusText->setText(QStringLiteral("Processing ") + input + QStringLiteral("..."));
    showBatchProgress();
}

void MainWindow::batchImageFinished(int index, const pipeline::ConversionResult &result)
{
    ++m_batchDone;
    showBatchProgress();
    m_ui->commandLog->setPlainText(m_batch->log().text());
    const QPersistentModelIndex row = m_batchRows.take(index);
    if (!result.stored && !result.stopped && row.isValid())
        m_ui->imageList->markFailed(row, result.failure);
}

void MainWindow::showBatchProgress()
{
    // Finished images out of those started and what the list holds for the
    // rest now.
    m_progress->setRange(0, m_batchStarted + m_ui->imageList->rowsNotTakenBy(m_batchSerial));
    m_progress->setValue(m_batchDone);
}

void MainWindow::batchFinished(int stored, int failed, bool stopped)
{
    m_nextBatchRow = QPersistentModelIndex();
    m_batchRows.clear();
    m_progress->hide();
    setBusyCursor(false);
    m_ui->settingsPanel->setConverting(false);
    m_statusText->setText(stopped ? QStringLiteral("Stopped") : QStringLiteral("Completed"));
    m_summaryText->setText(pipeline::batchSummary(stored, failed, stopped));
    m_environment.shell.beep();
}

} // namespace app
