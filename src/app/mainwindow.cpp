#include "mainwindow.h"

#include "about/aboutdialog.h"
#include "conversioncontroller.h"
#include "feedback/feedbackdialog.h"
#include "folderchooser.h"
#include "imagelist/imagechecker.h"
#include "imagelist/imagefiles.h"
#include "platform/dialogs.h"
#include "platform/files.h"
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
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>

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
      m_checker(std::make_unique<imagelist::ImageChecker>())
{
    initResources();
    m_ui->setupUi(this);
    m_conversions = std::make_unique<ConversionController>(
        ConversionController::Views{*m_ui->imageList, *m_ui->settingsPanel, *m_ui->previewPane},
        QDir(m_environment.applicationFolder).filePath(QStringLiteral("gmic")));
    createMenuAndLayout();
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
    m_conversions->setPreviewEnabled(m_settings->showPreview());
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
    // The cursor the batch or the checks changed goes back.
    if (m_conversions->isConverting())
        setBusyCursor(false);
    if (m_checker->isBusy())
        setBusyCursor(false);
}

void MainWindow::createMenuAndLayout()
{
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
    using Controller = ConversionController;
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
    Controller *conversions = m_conversions.get();
    connect(ui.imageList, &QAbstractItemView::clicked, conversions, &Controller::updatePreview);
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
        m_conversions->updatePreview();
    });
    connect(ui.settingsPanel, &Panel::effectChanged, conversions, &Controller::updatePreview);
    connect(ui.settingsPanel, &Panel::chooseDestinationClicked, this,
            &MainWindow::chooseDestination);
    connect(ui.settingsPanel, &Panel::convertClicked, this, &MainWindow::convertOrStop);
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, conversions, &Controller::stopBatch);

    connect(m_checker.get(), &imagelist::ImageChecker::accepted, this,
            [this](const QString &path, QSize size) {
                m_ui->imageList->addRow(path, size);
                listChanged();
            });
    connect(m_checker.get(), &imagelist::ImageChecker::refused, this,
            [this](const QString &path, const QString &message) {
                showError(path + QStringLiteral("\r\r") + message);
                listChanged();
            });
    connect(m_checker.get(), &imagelist::ImageChecker::busyChanged, this, &setBusyCursor);
    connect(conversions, &Controller::errorOccurred, this, &MainWindow::showError);
    connect(conversions, &Controller::statusChanged, ui.statusBar,
            &widgets::StatusBar::setStatusText);
    connect(conversions, &Controller::logChanged, ui.commandLog, &QPlainTextEdit::setPlainText);
    connect(conversions, &Controller::batchStarted, this, &MainWindow::batchStarted);
    connect(conversions, &Controller::progressChanged, ui.statusBar,
            &widgets::StatusBar::showProgress);
    connect(conversions, &Controller::batchFinished, this, &MainWindow::batchFinished);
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
    m_checker->inspect(imagelist::droppedImageFiles(paths));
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
    m_ui->statusBar->setSummaryText(QString()); // it belongs to the "Completed" it stood beside
    m_ui->statusBar->setStatusText(imagelist::countText(m_ui->imageList->rowCount()));
    clearFailureMarks();
}

void MainWindow::clearFailureMarks()
{
    if (!m_conversions->isConverting())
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
        // The value stays in the store and goes out with the next save.
        showError(error.text());
    }
}

void MainWindow::togglePreview()
{
    // The action has already toggled its own check mark.
    const bool on = m_ui->actionShowPreview->isChecked();
    storeSetting([on](WindowSettings &settings) { settings.setShowPreview(on); });
    m_conversions->setPreviewEnabled(on);
}

void MainWindow::chooseDestination()
{
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, false, m_lastFolder)) {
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
    setBusyCursor(true);
    m_ui->statusBar->setSummaryText(QString());
}

void MainWindow::batchFinished(const QString &summary)
{
    m_ui->statusBar->hideProgress();
    setBusyCursor(false);
    m_ui->statusBar->setSummaryText(summary);
    m_environment.shell.beep();
}

} // namespace app
