#include "mainwindow.h"

#include "about/aboutdialog.h"
#include "folderchooser.h"
#include "imagelist/imagefiles.h"
#include "pipeline/batch.h"
#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/oserror.h"
#include "platform/shell.h"
#include "settings.h"
#include "ui_mainwindow.h"
#include "web/siteaddress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTemporaryDir>

static void initResources()
{
    // The artwork is compiled into this static library.
    Q_INIT_RESOURCE(tessaloom);
}

namespace app {

MainWindow::MainWindow(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_environment(environment),
      m_batch(new pipeline::Batch(this)), m_preview(new pipeline::Preview(this))
{
    initResources();
    m_ui->setupUi(this);

    // Pieces that a form file cannot hold: the status bar's panels and the
    // list's popup menu.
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
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(1, 50);
    header->resizeSection(2, 50);
    m_ui->actionOnlineHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(m_ui->actionOnlineHelp); // F1 from anywhere in the window, menu closed or not
    resize(478, 474 + m_ui->menuBar->sizeHint().height() + m_ui->statusBar->sizeHint().height());

    connectControls();

    // Files dropped from the desktop are taken anywhere on the window (the
    // form sets acceptDrops; the destination field passes them on).
    m_identity = about::readIdentity(m_environment.executablePath);
    setWindowTitle(m_identity.title);
    m_settings = std::make_unique<WindowSettings>(chooseSettingsFolder(
        m_environment.applicationFolder, m_identity.companyName, m_identity.productName));
    restoreSettings();
    clearList();
}

MainWindow::~MainWindow()
{
    // The batch and the preview end their tools before the folder they
    // work in goes.
    delete m_batch;
    delete m_preview;
}

void MainWindow::connectControls()
{
    Ui::MainWindow &ui = *m_ui;
    connect(ui.addFilesButton, &QToolButton::clicked, this, &MainWindow::addFiles);
    connect(ui.addFolderButton, &QToolButton::clicked, this, &MainWindow::addFolder);
    connect(ui.actionAddFiles, &QAction::triggered, ui.addFilesButton, &QToolButton::click);
    connect(ui.actionAddFolder, &QAction::triggered, ui.addFolderButton, &QToolButton::click);
    connect(ui.actionClear, &QAction::triggered, this, &MainWindow::clearList);
    connect(ui.imageList, &widgets::ImageListWidget::filesDropped, this, &MainWindow::addUrls);
    connect(ui.imageList, &widgets::ImageListWidget::deleteKeyPressed, this,
            &MainWindow::deleteSelected);
    connect(ui.imageList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_listMenu->popup(m_ui->imageList->viewport()->mapToGlobal(at));
    });
    connect(ui.imageList, &widgets::ImageListWidget::rowsReordered, this,
            &MainWindow::clearFailureMarks);
    connect(ui.moveUpButton, &QToolButton::clicked, this, &MainWindow::moveSelectionUp);
    connect(ui.moveDownButton, &QToolButton::clicked, this, &MainWindow::moveSelectionDown);
    connect(ui.moveToTopButton, &QToolButton::clicked, this, &MainWindow::moveSelectionToTop);
    connect(ui.moveToBottomButton, &QToolButton::clicked, this, &MainWindow::moveSelectionToBottom);
    connect(ui.actionDeleteSelected, &QAction::triggered, this, &MainWindow::deleteSelected);
    connect(ui.actionDeleteAll, &QAction::triggered, this, &MainWindow::clearList);
    connect(ui.actionOpen, &QAction::triggered, this, &MainWindow::openSelected);
    connect(ui.actionOpenFolderLocation, &QAction::triggered, this,
            &MainWindow::showSelectedInFolder);
    connect(ui.actionProperties, &QAction::triggered, this, &MainWindow::showSelectedProperties);
    // Only a mouse click on a row previews; moving through the list with
    // the keyboard does not.
    connect(ui.imageList, &QAbstractItemView::clicked, this, &MainWindow::updatePreview);
    // Only a real change of the effect previews, as with the other controls.
    connect(ui.simpleEffect, &QRadioButton::toggled, this, &MainWindow::updatePreview);
    connect(ui.convertButton, &QPushButton::clicked, this, &MainWindow::convertOrStop);
    connect(ui.chooseDestinationButton, &QToolButton::clicked, this,
            &MainWindow::chooseDestination);
    connect(ui.actionExit, &QAction::triggered, this, &MainWindow::exit);
    connect(ui.actionOnlineHelp, &QAction::triggered, this, &MainWindow::openHelp);
    connect(ui.helpButton, &QToolButton::clicked, this, &MainWindow::openHelp);
    connect(ui.aboutButton, &QToolButton::clicked, this, &MainWindow::showAbout);
    connect(ui.actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui.actionResetToDefaults, &QAction::triggered, this, &MainWindow::resetToDefaults);
    connect(ui.actionShowPreview, &QAction::triggered, this, &MainWindow::togglePreview);
    connect(ui.destinationEdit, &QLineEdit::textChanged, this, &MainWindow::destinationEdited);
    connect(ui.formatCombo, &QComboBox::activated, this, &MainWindow::formatChosen);
    connect(ui.scaleSlider, &QSlider::valueChanged, this, &MainWindow::scaleSliderMoved);
    connect(ui.scaleSpin, &QSpinBox::valueChanged, this, &MainWindow::scaleSpinChanged);

    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, this, &MainWindow::stopBatch);

    connect(m_batch, &pipeline::Batch::imageStarted, this, &MainWindow::batchImageStarted);
    connect(m_batch, &pipeline::Batch::imageFinished, this, &MainWindow::batchImageFinished);
    connect(m_batch, &pipeline::Batch::finished, this, &MainWindow::batchFinished);
    connect(m_preview, &pipeline::Preview::ready, this, &MainWindow::showPreview);
    connect(m_preview, &pipeline::Preview::failed, this, &MainWindow::previewFailed);
}

void MainWindow::restoreSettings()
{
    Ui::MainWindow &ui = *m_ui;
    // The setters fire the change handlers, which write each value back.
    ui.destinationEdit->setText(m_settings->destination());
    if (ui.destinationEdit->text().isEmpty())
        ui.destinationEdit->setText(platform::desktopFolder());

    const int formatIndex =
        ui.formatCombo->findText(m_settings->format(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (formatIndex >= 0)
        ui.formatCombo->setCurrentIndex(formatIndex);

    ui.scaleSlider->setValue(m_settings->scale());
    ui.scaleSpin->setValue(ui.scaleSlider->value());
    ui.actionShowPreview->setChecked(m_settings->showPreview());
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
    stopBatch();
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
        try {
            if (QFileInfo(path).isDir())
                addFolderImages(path);
            else if (imagelist::isImageFile(path))
                addImage(path);
        } catch (const std::exception &) {
            // One item that fails does not stop the others.
        }
    }
}

void MainWindow::showError(const QString &text)
{
    m_environment.dialogs.showMessage(this, text, QStringLiteral("ERROR"),
                                      platform::MessageIcon::Error);
}

void MainWindow::addImage(const QString &path)
{
    const std::variant<QSize, QString> decoded = imagelist::decodeImageSize(path);
    if (const QSize *size = std::get_if<QSize>(&decoded))
        m_ui->imageList->addRow(path, *size, fileIcon(path));
    else
        showError(path + QStringLiteral("\r\r") + std::get<QString>(decoded));
    listChanged();
}

QIcon MainWindow::fileIcon(const QString &path)
{
    // Icons depend on the type alone; asking the provider once per type
    // keeps adding a large folder as fast as decoding it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    auto found = m_iconsBySuffix.constFind(suffix);
    if (found == m_iconsBySuffix.cend())
        found = m_iconsBySuffix.insert(suffix, m_iconProvider.icon(QFileInfo(path)));
    return *found;
}

void MainWindow::addFiles()
{
    const QStringList files = m_environment.dialogs.openFiles(
        {this,
         QStringLiteral("Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")});
    for (const QString &file : files)
        addImage(file);
}

void MainWindow::addFolder()
{
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, true, m_lastFolder))
        addFolderImages(folder);
}

void MainWindow::addFolderImages(const QString &folder)
{
    for (const QString &file : imagelist::folderImageFiles(folder))
        addImage(file);
}

void MainWindow::clearList()
{
    m_ui->imageList->clear();
    m_ui->previewPane->hide(); // the splitter's handle hides with its pane
    listChanged();
    // Row icons come from the desktop's icon theme through the provider.
    m_ui->imageList->setIconSize(QSize(16, 16));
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
        m_ui->imageList->clearMarks([this](const QString &path) { return fileIcon(path); });
}

void MainWindow::moveSelectionUp()
{
    if (const int row = m_ui->imageList->currentRow(); row >= 0)
        m_ui->imageList->swapRows(row, row == 0 ? 0 : row - 1);
    clearFailureMarks();
}

void MainWindow::moveSelectionDown()
{
    const int last = m_ui->imageList->rowCount() - 1;
    if (const int row = m_ui->imageList->currentRow(); row >= 0)
        m_ui->imageList->swapRows(row, row == last ? row : row + 1);
    clearFailureMarks();
}

void MainWindow::moveSelectionToTop()
{
    if (const int row = m_ui->imageList->currentRow(); row >= 0)
        m_ui->imageList->moveRow(row, 0);
    clearFailureMarks();
}

void MainWindow::moveSelectionToBottom()
{
    if (const int row = m_ui->imageList->currentRow(); row >= 0)
        m_ui->imageList->moveRow(row, m_ui->imageList->rowCount() - 1);
    clearFailureMarks();
}

void MainWindow::deleteSelected()
{
    m_ui->imageList->removeSelectedRows();
    listChanged();
}

QString MainWindow::currentPath() const
{
    return m_ui->imageList->rowPath(m_ui->imageList->currentRow());
}

void MainWindow::openSelected()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.openFile(path);
}

void MainWindow::showSelectedInFolder()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.showInFileManager(path);
}

void MainWindow::showSelectedProperties()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.showProperties(path);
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
        m_tempFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaloom-XXXXXX"));
    }
    return m_tempFolder->isValid() ? m_tempFolder->path() : QString();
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
    const platform::MessageResult answer =
        m_environment.dialogs.message({this,
                                       QStringLiteral("Restart Application?"),
                                       QStringLiteral("Confirmation"),
                                       platform::MessageIcon::Question,
                                       {{platform::MessageResult::Yes, QStringLiteral("Yes")},
                                        {platform::MessageResult::No, QStringLiteral("No")}}});
    if (answer != platform::MessageResult::Yes)
        return;
    stopBatch();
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
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, false, m_lastFolder))
        setDestination(folder);
}

void MainWindow::setDestination(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    m_lastFolder = folder;
    m_ui->destinationEdit->setText(folder);
}

void MainWindow::destinationEdited()
{
    const QString destination = m_ui->destinationEdit->text();
    storeSetting([&](WindowSettings &settings) { settings.setDestination(destination); });
}

void MainWindow::formatChosen()
{
    const QString format = m_ui->formatCombo->currentText();
    storeSetting([&](WindowSettings &settings) { settings.setFormat(format); });
}

void MainWindow::scaleSliderMoved()
{
    const int scale = m_ui->scaleSlider->value();
    {
        const QSignalBlocker blocker(m_ui->scaleSpin);
        m_ui->scaleSpin->setValue(scale);
    }
    storeSetting([scale](WindowSettings &settings) { settings.setScale(scale); });
    updatePreview();
}

void MainWindow::scaleSpinChanged()
{
    const int scale = m_ui->scaleSpin->value();
    {
        const QSignalBlocker blocker(m_ui->scaleSlider);
        m_ui->scaleSlider->setValue(scale);
    }
    storeSetting([scale](WindowSettings &settings) { settings.setScale(scale); });
    updatePreview();
}

void MainWindow::updatePreview()
{
    if (!m_ui->actionShowPreview->isChecked() || m_batch->isRunning())
        return;
    const QString image = currentPath();
    if (image.isEmpty() || !QFileInfo(image).isFile())
        return;
    const QString tempFolder = privateFolder();
    if (tempFolder.isEmpty())
        return;
    m_statusText->setText(QStringLiteral("Generating Preview Image..."));
    if (m_ui->previewPane->isHidden()) {
        m_ui->previewPane->show();
        const int total = m_ui->previewSplitter->height();
        const int pane = qMin(150, total / 2);
        m_ui->previewSplitter->setSizes({total - pane, pane});
    }
    pipeline::PreviewRequest request;
    request.image = image;
    request.effect =
        m_ui->simpleEffect->isChecked() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree;
    request.scale = m_ui->scaleSlider->value();
    request.area = m_ui->previewPane->size() * m_ui->previewPane->devicePixelRatioF();
    request.toolFolder = toolFolder();
    request.tempFolder = tempFolder;
    m_preview->request(request);
}

void MainWindow::showPreview(const QImage &picture)
{
    m_ui->commandLog->setPlainText(m_preview->log().text());
    m_statusText->clear();
    m_ui->previewPane->setImage(picture);
}

void MainWindow::previewFailed(const QString &reason)
{
    m_ui->commandLog->setPlainText(m_preview->log().text());
    // The pane keeps what it showed.
    m_statusText->setText(QStringLiteral("No preview: ") + reason);
}

void MainWindow::convertOrStop()
{
    if (m_batch->isRunning())
        stopBatch();
    else
        startBatch();
}

void MainWindow::startBatch()
{
    const QString tool = pipeline::toolProgram(toolFolder());
    if (!QFileInfo::exists(tool)) {
        showError(QStringLiteral("File not found!\r\r") + tool);
        return;
    }
    const QString destination = m_ui->destinationEdit->text();
    if (destination.isEmpty()) {
        showError(QStringLiteral("Unable to create directory"));
        return;
    }
    // Whether the folder could be made shows in every image failing.
    QDir().mkpath(destination);
    if (m_ui->scaleSlider->value() == 0)
        m_ui->scaleSlider->setValue(1);
    const QString tempFolder = privateFolder();

    m_preview->cancel();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_ui->imageList->clearMarks([this](const QString &path) { return fileIcon(path); });
    m_summaryText->clear();
    m_progress->setValue(0);
    m_progress->show();
    m_ui->convertButton->setText(QStringLiteral("Stop"));
    m_ui->convertButton->setAccessibleName(QStringLiteral("Stop"));
    ++m_batchSerial;
    m_batch->start(toolFolder(), tempFolder, [this] { return nextBatchImage(); });
}

void MainWindow::stopBatch()
{
    m_batch->stop();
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
    m_batchRow = list.rowIndex(row);
    pipeline::BatchImage image;
    image.input = list.rowPath(row);
    image.destination = m_ui->destinationEdit->text();
    image.format = m_ui->formatCombo->currentText();
    image.effect =
        m_ui->simpleEffect->isChecked() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree;
    image.scale = m_ui->scaleSlider->value();
    return image;
}

void MainWindow::batchImageStarted(int index, const QString &input)
{
    m_statusText->setText(QStringLiteral("Processing ") + input + QStringLiteral("..."));
    // Done so far, this one, and what the list holds for the rest now.
    m_progress->setRange(0, index + 1 + m_ui->imageList->rowsNotTakenBy(m_batchSerial));
    m_progress->setValue(index);
}

void MainWindow::batchImageFinished(int index, const pipeline::ConversionResult &result)
{
    Q_UNUSED(index);
    m_ui->commandLog->setPlainText(m_batch->log().text());
    if (!result.stored && !result.stopped && m_batchRow.isValid())
        m_ui->imageList->markFailed(m_batchRow, result.failure);
}

void MainWindow::batchFinished(int stored, int failed, bool stopped)
{
    m_batchRow = QPersistentModelIndex();
    m_progress->hide();
    QApplication::restoreOverrideCursor();
    m_ui->convertButton->setText(QStringLiteral("Convert"));
    m_ui->convertButton->setAccessibleName(QString());
    m_statusText->setText(stopped ? QStringLiteral("Stopped") : QStringLiteral("Completed"));
    m_summaryText->setText(pipeline::batchSummary(stored, failed, stopped));
    m_environment.shell.beep();
}

} // namespace app
