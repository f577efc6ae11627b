/*
 * Builds the main window and links its image list, effect controls and batch run to the conversion
 * pipeline, the dialogs, the shell and the settings store. FormCreate() connects the signals
 * before restoreSettings() loads the stored values, so loading can run the same handlers as a
 * user's change. Files from dialogs, folders and drops reach the list through Ekle().
 * DosyaOlustur() converts one image and serves both the preview in PreviewGoster() and the batch
 * in Button1Click(). storeSetting() saves choices as they change, until a reset drops
 * m_settingsStore.
 */
#include "appform.h"

#include "folderchooser.h"
#include "imagelist/imagefiles.h"
#include "pipeline/batch.h"
#include "pipeline/conversion.h"
#include "pipeline/files.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/inistore.h"
#include "platform/oserror.h"
#include "platform/shell.h"
#include "settings.h"
#include "ui_appform.h"
#include "web/siteaddress.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside app.
static void initResources()
{
    // The artwork is compiled into this static library.
    Q_INIT_RESOURCE(tessaloom);
}

namespace app {

namespace {

const QString Section = QString::fromLatin1(SettingsSection);

} // namespace

TAppForm::TAppForm(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TAppForm>()), m_environment(environment)
{
    // Comes before setupUi() so that artwork named by the form can already be found.
    initResources();
    m_ui->setupUi(this);
    FormCreate();
}

// Defined here because destroying m_ui needs the complete Ui::TAppForm from ui_appform.h.
TAppForm::~TAppForm() = default;

// The steps build on each other: the identity helps to choose the settings folder, the folder
// leads to the store, and restoreSettings() reads that store into controls that are already
// connected.
void TAppForm::FormCreate()
{
    Ui::TAppForm &ui = *m_ui;

    // Pieces that a form file cannot hold: the status bar's panel, the
    // list's popup menu, the check timer.
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("StatusPanel1"));
    m_statusText->setMinimumWidth(50);
    ui.StatusBar1->addWidget(m_statusText);
    // How far a batch has come, and what it left undone.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("BatchProgress"));
    m_progress->setMaximumWidth(120);
    // Shows counts instead of a percentage, such as 3 / 12.
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->hide();
    ui.StatusBar1->addPermanentWidget(m_progress);
    m_summaryText = new QLabel(this);
    m_summaryText->setObjectName(QStringLiteral("StatusPanel2"));
    ui.StatusBar1->addPermanentWidget(m_summaryText);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu->addActions({ui.Open1, ui.OpenFolderLocation1, ui.Properties1});
    m_popupMenu->addSeparator();
    m_popupMenu->addActions({ui.Delete1, ui.DeleteAll1});

    m_timerChecker = new QTimer(this);
    m_timerChecker->setObjectName(QStringLiteral("TimerChecker"));
    m_timerChecker->setInterval(1000);
    m_timerChecker->start();

    QHeaderView *header = ui.ListView1->header();
    // Otherwise the last column would take up spare width; here the first column alone grows and
    // the other two stay at 50 pixels.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(1, 50);
    header->resizeSection(2, 50);
    ui.Help2->setShortcutContext(Qt::WindowShortcut);
    addAction(ui.Help2); // F1 from anywhere in the window, menu closed or not
    // The menu's and status bar's heights are added on top, so the area between them keeps about
    // the same height in every style.
    resize(478, 474 + ui.MainMenu1->sizeHint().height() + ui.StatusBar1->sizeHint().height());

    connect(ui.ToolButton1, &QToolButton::clicked, this, &TAppForm::ToolButton1Click);
    connect(ui.ToolButton2, &QToolButton::clicked, this, &TAppForm::ToolButton2Click);
    // The menu entries press the tool buttons instead of calling the slots, so a disabled button
    // would silence its menu entry too.
    connect(ui.AddFile1, &QAction::triggered, ui.ToolButton1, &QToolButton::click);
    connect(ui.AddFolder1, &QAction::triggered, ui.ToolButton2, &QToolButton::click);
    connect(ui.ListView1, &widgets::ImageListWidget::filesDropped, this, &TAppForm::WMDropFiles);
    connect(ui.ListView1, &widgets::ImageListWidget::deleteKeyPressed, this,
            &TAppForm::ListView1KeyDown);
    // A scroll area reports this position relative to its viewport, hence the mapping through
    // viewport() and not through the list itself.
    connect(ui.ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_popupMenu->popup(m_ui->ListView1->viewport()->mapToGlobal(at));
    });
    connect(ui.ButtonUp, &QToolButton::clicked, this, &TAppForm::ButtonUpClick);
    connect(ui.ButtonDown, &QToolButton::clicked, this, &TAppForm::ButtonDownClick);
    connect(ui.ButtonTop, &QToolButton::clicked, this, &TAppForm::ButtonTopClick);
    connect(ui.ButtonBottom, &QToolButton::clicked, this, &TAppForm::ButtonBottomClick);
    connect(ui.Delete1, &QAction::triggered, this, &TAppForm::Delete1Click);
    connect(ui.DeleteAll1, &QAction::triggered, this, &TAppForm::DeleteAll1Click);
    connect(ui.Open1, &QAction::triggered, this, &TAppForm::Open1Click);
    connect(ui.OpenFolderLocation1, &QAction::triggered, this, &TAppForm::OpenFolderLocation1Click);
    connect(ui.Properties1, &QAction::triggered, this, &TAppForm::Properties1Click);
    connect(ui.ListView1, &QAbstractItemView::clicked, this, &TAppForm::ListView1Click);
    connect(ui.RadioButton1, &QRadioButton::clicked, this, &TAppForm::RadioButton1Click);
    connect(ui.RadioButton2, &QRadioButton::clicked, this, &TAppForm::RadioButton2Click);
    connect(ui.Button1, &QPushButton::clicked, this, &TAppForm::Button1Click);
    connect(ui.Button3, &QToolButton::clicked, this, &TAppForm::Button3Click);
    connect(ui.Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
    connect(ui.Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    connect(ui.ToolButton6, &QToolButton::clicked, this, &TAppForm::Help2Click);
    connect(ui.Clear1, &QAction::triggered, this, &TAppForm::Clear1Click);
    connect(ui.ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);
    connect(ui.ShowPreview1, &QAction::triggered, this, &TAppForm::ShowPreview1Click);
    connect(ui.Edit1, &QLineEdit::textChanged, this, &TAppForm::Edit1Change);
    // activated reports a choice made by the user alone, so setting the index in restoreSettings()
    // does not call ComboBox1Change().
    connect(ui.ComboBox1, &QComboBox::activated, this, &TAppForm::ComboBox1Change);
    connect(ui.TrackBar1, &QSlider::valueChanged, this, &TAppForm::TrackBar1Change);
    connect(ui.SpinEdit1, &QSpinBox::valueChanged, this, &TAppForm::SpinEdit1Change);

    // 1. Files dropped from the desktop are taken anywhere on the window
    //    (the form sets acceptDrops).
    // 2.-4. Identity and caption.
    m_identity = about::readIdentity(m_environment.executablePath);
    setWindowTitle(m_identity.title);
    // 5. Settings folder and store.
    m_settingsFolder = chooseSettingsFolder(m_environment.applicationFolder, m_identity.companyName,
                                            m_identity.productName);
    m_settingsStore = openSettingsStore(m_settingsFolder);
    // 6. Stored choices into their controls.
    restoreSettings();
    // 7. An empty list.
    Clear1Click();
}

void TAppForm::restoreSettings()
{
    Ui::TAppForm &ui = *m_ui;
    // The setters fire the change handlers, which write each value back.
    ui.Edit1->setText(m_settingsStore->readString(Section, QStringLiteral("Destination"), {}));
    // With nothing stored, the desktop folder steps in. Edit1Change() is already connected, so
    // this default is saved at once like a typed destination.
    if (ui.Edit1->text().isEmpty())
        ui.Edit1->setText(platform::desktopFolder());

    const QString format =
        m_settingsStore->readString(Section, QStringLiteral("Format"), QStringLiteral("PNG"));
    const int formatIndex =
        ui.ComboBox1->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored format that the box does not offer, or spells in another case, gives -1 and leaves
    // the form's own choice standing.
    if (formatIndex >= 0)
        ui.ComboBox1->setCurrentIndex(formatIndex);

    ui.TrackBar1->setValue(m_settingsStore->readInteger(Section, QStringLiteral("Scale"), 5));
    // Needed when the slider already stood at the stored value: it then emits no valueChanged, and
    // the spin box would not be brought into line by TrackBar1Change().
    ui.SpinEdit1->setValue(ui.TrackBar1->value());

    // setChecked() does not emit triggered, so ShowPreview1Click() is not run and nothing is
    // written back here.
    ui.ShowPreview1->setChecked(m_settingsStore->readString(Section, QStringLiteral("ShowPreview"),
                                                            {}) == QStringLiteral("ON"));
}

void TAppForm::FormShow()
{
    // The status bar of a main window always lies below the central area,
    // and with it below the log, so only the first placement is left to do.
    if (m_shown)
        return;
    m_shown = true;
    // move() places the frame's top left corner, so that corner is shifted by the distance between
    // the two centres: with the screen's centre at (960, 520), the frame's at (340, 320) and the
    // corner at (100, 50), the window goes to (720, 250).
    if (const QScreen *where = screen())
        move(where->availableGeometry().center() - frameGeometry().center() + pos());
}

void TAppForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not count as the first showing.
    if (!event->spontaneous())
        FormShow();
}

// Unless the drag is accepted here, Qt delivers no dropEvent() for it.
void TAppForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAppForm::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    WMDropFiles(event->mimeData()->urls());
}

// Serves drops on the list as well as on the rest of the window. Remote addresses and files that
// are not images are passed over without a message.
void TAppForm::WMDropFiles(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        try {
            if (QFileInfo(path).isDir())
                AddFolderFiles(path);
            else if (imagelist::isImageFile(path))
                Ekle(path);
        } catch (const std::exception &) {
            // One item that fails does not stop the others.
        }
    }
}

// The image's size is read first and a row is added only when that succeeds. On failure the user
// sees the decoder's text and no row appears. The count is refreshed either way, which also clears
// the summary of an earlier batch.
void TAppForm::Ekle(const QString &isim)
{
    const std::variant<QSize, QString> decoded = imagelist::decodeImageSize(isim);
    if (const QSize *size = std::get_if<QSize>(&decoded)) {
        m_ui->ListView1->addRow(isim, *size, fileIcon(isim));
    } else {
        m_environment.dialogs.showMessage(
            this, isim + QStringLiteral("\r\r") + std::get<QString>(decoded),
            QStringLiteral("ERROR"), platform::MessageIcon::Error);
    }
    ResimSayisiDegisti();
}

QIcon TAppForm::fileIcon(const QString &path)
{
    // Icons depend on the type alone; asking the provider once per type
    // keeps adding a large folder as fast as decoding it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The key is in lower case, so a.JPG and b.jpg share one entry.
    auto found = m_iconsBySuffix.constFind(suffix);
    if (found == m_iconsBySuffix.cend())
        found = m_iconsBySuffix.insert(suffix, m_iconProvider.icon(QFileInfo(path)));
    return *found;
}

void TAppForm::ToolButton1Click()
{
    const QStringList files = m_environment.dialogs.openFiles(
        {this,
         QStringLiteral("Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")});
    for (const QString &file : files)
        Ekle(file);
}

void TAppForm::ToolButton2Click()
{
    const QStringList folders = chooseFolders(m_environment.dialogs, this, true, m_lastFolder);
    for (const QString &folder : folders)
        AddFolderFiles(folder);
}

void TAppForm::AddFolderFiles(const QString &foldername)
{
    AddAllFilesInDir(foldername);
}

void TAppForm::AddAllFilesInDir(const QString &dirName)
{
    // A file that cannot be decoded brings up its own message in Ekle(), and the loop then goes on
    // with the next one.
    for (const QString &file : imagelist::folderImageFiles(dirName))
        Ekle(file);
}

// Also the last step of FormCreate(), so it defines the window's starting state. Hiding the
// preview pane makes the next PreviewGoster() divide the splitter afresh.
void TAppForm::Clear1Click()
{
    m_ui->ListView1->clear();
    m_ui->Image1->hide(); // the splitter's handle hides with its pane
    ResimSayisiDegisti();
    // Row icons come from the desktop's icon theme through the provider.
    m_ui->ListView1->setIconSize(QSize(16, 16));
}

void TAppForm::ResimSayisiDegisti()
{
    m_summaryText->clear(); // it belongs to the "Completed" it stood beside
    m_statusText->setText(imagelist::countText(m_ui->ListView1->rowCount()));
}

// A negative index means that no row is current. Row 0 is paired with itself, so the index cannot
// fall below the list; row 3 is paired with row 2.
void TAppForm::ButtonUpClick()
{
    const int i = m_ui->ListView1->currentRow();
    if (i >= 0)
        m_ui->ListView1->swapRows(i, i == 0 ? 0 : i - 1);
}

// The last row is paired with itself, so the index stays below rowCount(): with 5 rows, row 4 is
// given 4 and not 5.
void TAppForm::ButtonDownClick()
{
    const int i = m_ui->ListView1->currentRow();
    if (i >= 0)
        m_ui->ListView1->swapRows(i, i == m_ui->ListView1->rowCount() - 1 ? i : i + 1);
}

void TAppForm::ButtonTopClick()
{
    const int i = m_ui->ListView1->currentRow();
    if (i >= 0)
        m_ui->ListView1->moveRow(i, 0);
}

void TAppForm::ButtonBottomClick()
{
    const int i = m_ui->ListView1->currentRow();
    if (i >= 0)
        m_ui->ListView1->moveRow(i, m_ui->ListView1->rowCount() - 1);
}

void TAppForm::ListView1KeyDown()
{
    Delete1Click();
}

// Works on the whole selection, while the open, folder and properties commands act on the current
// row alone.
void TAppForm::Delete1Click()
{
    m_ui->ListView1->removeSelectedRows();
    ResimSayisiDegisti();
}

void TAppForm::DeleteAll1Click()
{
    Clear1Click();
}

// The row may be negative when none is current; callers take an empty path to mean that there is
// nothing to act on.
QString TAppForm::currentPath() const
{
    return m_ui->ListView1->rowPath(m_ui->ListView1->currentRow());
}

void TAppForm::Open1Click()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.openFile(path);
}

void TAppForm::OpenFolderLocation1Click()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.showInFileManager(path);
}

void TAppForm::Properties1Click()
{
    if (const QString path = currentPath(); !path.isEmpty())
        m_environment.shell.showProperties(path);
}

QString TAppForm::toolFolder() const
{
    return QDir(m_environment.applicationFolder).filePath(QStringLiteral("gmic"));
}

QString TAppForm::FindFilenameThatDoesNotExist(const QString &filename) const
{
    return pipeline::uniqueFileName(filename);
}

// Converts one image with the effect and scale that the controls show at this moment. The log box
// is replaced on each call, so after a batch it holds the last image's commands only. The result
// is false when the temporary folder is not usable or convertImage() reports failure.
bool TAppForm::DosyaOlustur(const QString &inputfilename, const QString &outputfilename)
{
    // Made at the first conversion and then shared by the later ones, so a session without
    // conversions creates no folder.
    if (!m_tempFolder) {
        // Private to this process (mode 0700) and removed at exit, so no
        // other user can plant or read anything in it.
        m_tempFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaloom-XXXXXX"));
    }
    pipeline::ConversionJob job;
    job.input = inputfilename;
    job.output = outputfilename;
    job.effect =
        m_ui->RadioButton1->isChecked() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree;
    job.scale = m_ui->TrackBar1->value();
    job.toolFolder = toolFolder();
    job.tempFolder = m_tempFolder->path();
    pipeline::CommandLog log;
    // The order of the operands matters: convertImage() must not run with the path of a folder
    // that could not be created.
    const bool stored = m_tempFolder->isValid() && pipeline::convertImage(job, log);
    m_ui->MemoCMD->setPlainText(log.text());
    return stored;
}

void TAppForm::Exit1Click()
{
    close();
    Q_EMIT terminateRequested();
}

void TAppForm::Help2Click()
{
    m_environment.shell.openUrl(web::helpPageAddress(m_identity.productName));
}

// Puts the program back to its defaults by deleting the settings file and starting a new instance.
// A null m_settingsStore marks that this has been done, so a second call returns at once and
// storeSetting() writes nothing more.
void TAppForm::ResettoDefaults1Click()
{
    if (!m_settingsStore)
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
    // The file has to go before startProgram(), or the new instance could still read the old
    // choices.
    QFile::remove(m_settingsStore->fileName());
    QCoreApplication::processEvents();
    m_environment.shell.startProgram(m_environment.executablePath);
    // This instance must not write the file again: the new one starts
    // from the defaults.
    m_settingsStore.reset();
    Q_EMIT terminateRequested();
}

void TAppForm::ShowPreview1Click()
{
    // The action has already toggled its own check mark.
    if (!m_ui->ShowPreview1->isChecked()) {
        storeSetting(QStringLiteral("ShowPreview"), QStringLiteral("OFF"));
        m_ui->Image1->hide();
    } else {
        storeSetting(QStringLiteral("ShowPreview"), QStringLiteral("ON"));
        // The check mark is already set, so PreviewGoster() passes its first test and the current
        // row is previewed without another click.
        if (m_ui->ListView1->currentRow() >= 0)
            ListView1Click();
    }
}

void TAppForm::RadioButton1Click()
{
    PreviewGoster();
}

void TAppForm::RadioButton2Click()
{
    PreviewGoster();
}

void TAppForm::ListView1Click()
{
    PreviewGoster();
}

void TAppForm::Button3Click()
{
    for (const QString &folder : chooseFolders(m_environment.dialogs, this, false, m_lastFolder))
        AddMyFolder(folder);
}

void TAppForm::AddMyFolder(const QString &foldername)
{
    if (foldername.trimmed().isEmpty())
        return;
    m_lastFolder = foldername;
    // Changing the text runs Edit1Change(), which saves the destination, so no separate call is
    // needed.
    m_ui->Edit1->setText(foldername);
}

// Converts the current image to a PNG file in the settings folder, loads that into the pane and
// deletes the file again. It returns early while previews are off, no row is current or the image
// file has gone. Changes of effect, scale and row all lead here.
void TAppForm::PreviewGoster()
{
    if (!m_ui->ShowPreview1->isChecked())
        return;
    const QString image = currentPath();
    if (image.isEmpty() || !QFileInfo(image).isFile())
        return;
    m_statusText->setText(QStringLiteral("Generating Preview Image..."));
    // Lets the status text appear before the conversion begins. Handlers may run meanwhile and
    // change the current row, but the path is already held in `image`.
    QCoreApplication::processEvents();

    // The name is appended without a separator, so m_settingsFolder has to end with one.
    QString preview = m_settingsFolder + QStringLiteral("temp.png");
    if (QFileInfo::exists(preview))
        QFile::remove(preview);
    // Should the old file resist removal, another name is taken, so that the existence test below
    // does not mistake a stale picture for the new one.
    preview = FindFilenameThatDoesNotExist(preview);
    DosyaOlustur(image, preview);
    m_statusText->clear();
    if (!QFileInfo::exists(preview))
        return; // the pane keeps what it showed
    // The sizes are set only as the pane appears; later previews leave the handle where the user
    // has dragged it.
    if (m_ui->Image1->isHidden()) {
        m_ui->Image1->show();
        const int total = m_ui->Splitter1->height();
        // A splitter 474 pixels high gives the pane 150, one of 240 gives it half, 120.
        const int pane = qMin(150, total / 2);
        m_ui->Splitter1->setSizes({total - pane, pane});
    }
    QImageReader reader(preview);
    const QImage picture = reader.read();
    // A file that cannot be read as an image leaves the previous picture in place.
    if (!picture.isNull())
        m_ui->Image1->setImage(picture);
    QFile::remove(preview);
}

// Converts the listed images one after another. The tool and the destination are checked first, so
// a refusal leaves the cursor and the progress bar untouched. A failed image is only counted, and
// the batch goes on to the next.
void TAppForm::Button1Click()
{
    const QString tool = pipeline::toolProgram(toolFolder());
    if (!QFileInfo::exists(tool)) {
        m_environment.dialogs.showMessage(this, QStringLiteral("File not found!\r\r") + tool,
                                          QStringLiteral("ERROR"), platform::MessageIcon::Error);
        return;
    }
    const QString destination = m_ui->Edit1->text();
    if (destination.isEmpty()) {
        m_environment.dialogs.showMessage(this, QStringLiteral("Unable to create directory"),
                                          QStringLiteral("ERROR"), platform::MessageIcon::Error);
        return;
    }
    // Whether the folder could be made shows in every image failing.
    QDir().mkpath(destination);
    // A batch does not run at scale 0. Raising it to 1 goes through TrackBar1Change(), so the spin
    // box and the stored setting follow, and a preview may be made before the batch starts.
    if (m_ui->TrackBar1->value() == 0)
        m_ui->TrackBar1->setValue(1);

    // Override cursors form a stack, so this call needs the matching restore after the loop; a
    // return added in between would leave the busy cursor on.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_summaryText->clear();
    m_progress->setValue(0);
    m_progress->show();
    QCoreApplication::processEvents();

    int stored = 0;
    int failed = 0;
    // The list, the destination and the format are read afresh for every
    // image: what the user changes meanwhile applies to the rest.
    for (int i = 0; i < m_ui->ListView1->rowCount(); ++i) {
        const QString input = m_ui->ListView1->rowPath(i);
        // The name is looked up just before each conversion. If two inputs lead to the same output
        // path, the first result already exists when the second one asks, so the second gets
        // another name.
        const QString output = FindFilenameThatDoesNotExist(
            pipeline::batchOutputPath(m_ui->Edit1->text(), input, m_ui->ComboBox1->currentText()));
        m_statusText->setText(QStringLiteral("Processing ") + input + QStringLiteral("..."));
        // Set on each turn because the list may have grown or shrunk since the last one.
        m_progress->setRange(0, m_ui->ListView1->rowCount());
        // i is the number of images already dealt with: during the third of 12 the bar reads 2 /
        // 12.
        m_progress->setValue(i);
        // Repaints the window and lets the user's input through between images, which is how the
        // list or the destination can change during a batch.
        QCoreApplication::processEvents();
        if (DosyaOlustur(input, output))
            ++stored;
        else
            ++failed;
    }

    m_progress->hide();
    QApplication::restoreOverrideCursor();
    m_statusText->setText(QStringLiteral("Completed"));
    m_summaryText->setText(pipeline::batchSummary(stored, failed));
    m_environment.shell.beep();
}

// textChanged comes with every edit, so typing a path saves it after each keystroke.
void TAppForm::Edit1Change()
{
    storeSetting(QStringLiteral("Destination"), m_ui->Edit1->text());
}

void TAppForm::ComboBox1Change()
{
    storeSetting(QStringLiteral("Format"), m_ui->ComboBox1->currentText());
}

void TAppForm::TrackBar1Change()
{
    {
        // Without the blocker the spin box would answer with SpinEdit1Change(), and one move of
        // the slider would be stored and previewed twice. The inner block ends it before
        // PreviewGoster() processes events, so input to the spin box is heard again by then.
        const QSignalBlocker blocker(m_ui->SpinEdit1);
        m_ui->SpinEdit1->setValue(m_ui->TrackBar1->value());
    }
    storeSetting(QStringLiteral("Scale"), QString::number(m_ui->TrackBar1->value()));
    PreviewGoster();
}

void TAppForm::SpinEdit1Change()
{
    {
        // The mirror of TrackBar1Change(): the slider is silenced while it takes over the value,
        // so storing and previewing happen once, from here.
        const QSignalBlocker blocker(m_ui->TrackBar1);
        m_ui->TrackBar1->setValue(m_ui->SpinEdit1->value());
    }
    storeSetting(QStringLiteral("Scale"), QString::number(m_ui->SpinEdit1->value()));
    PreviewGoster();
}

// Handlers stay connected after ResettoDefaults1Click() has dropped the store, so the null test is
// needed on every call. A failed save is reported to the user and not passed on to the handler
// that called.
void TAppForm::storeSetting(const QString &key, const QString &value)
{
    if (!m_settingsStore)
        return; // the program is restarting with the defaults
    m_settingsStore->writeString(Section, key, value);
    try {
        m_settingsStore->updateFile();
    } catch (const platform::OSError &error) {
        // The value stays in the store and goes out with the next save.
        m_environment.dialogs.showMessage(this, error.text(), QStringLiteral("ERROR"),
                                          platform::MessageIcon::Error);
    }
}

} // namespace app
