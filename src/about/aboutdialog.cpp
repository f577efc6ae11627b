/*
 * Shows the program's name, version and site over a rain of letters, with a picture hidden behind
 * the information panel. The constructor sets up everything in order: form, colours, rain,
 * artwork, menu, then mouse handling. Mouse events on the icon, the picture and the link arrive
 * through the dialog's event filter, which starts the slide, covers the picture again or opens the
 * site. The slide's state is the panel's position and the running timer. Addresses, files and
 * messages go out through the shell and dialogs of the environment given at creation.
 */
#include "aboutdialog.h"

#include "about/rainview.h"
#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "desktop/windowdrag.h"
#include "ui_aboutdialog.h"
#include "web/siteaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSvgRenderer>
#include <QWindow>

// Stands outside the namespace because Q_INIT_RESOURCE can't be used inside one. Without the call,
// the linker may drop a static library's resources and the pictures would not be found.
static void initAboutResources()
{
    // The artwork is compiled into this static library.
    Q_INIT_RESOURCE(about);
}

namespace about {

QUrl acknowledgementsAddress(const QString &siteHost)
{
    return web::siteAddress(QStringLiteral("https"),
                            QStringLiteral("/blog/credits-and-acknowledgements/"), siteHost);
}

QUrl uninstallPageAddress(const QString &siteHost)
{
    return web::siteAddress(QStringLiteral("http"),
                            QStringLiteral("/blog/how-to-uninstall-keldaro-software/"), siteHost);
}

QString licensePath(const QString &applicationFolder)
{
    return QDir(applicationFolder).filePath(QStringLiteral("license.txt"));
}

// Adds the frame to the client size: 400x300 with margins of 3 left, right and below and 25 above
// gives 406x328. Margins that are all zero count as not yet known, and ToolWindowFrame stands in
// for them.
QSize outerSize(QSize clientSize, const QMargins &frame)
{
    return clientSize.grownBy(frame.isNull() ? ToolWindowFrame : frame);
}

namespace {

// Sizes in pixels rather than points keep the text in step with a dialog of fixed size, whatever
// the screen's font resolution.
QFont pixelFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

void setColors(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// Artwork is drawn from its vector source at the screen's pixel ratio.
QPixmap renderPicture(const QString &source, QSize size, qreal ratio)
{
    // A 64x64 picture at ratio 1.5 gets 96x96 real pixels; the ratio set on the pixmap below makes
    // it take up 64x64 again when shown.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(source);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the image is turned into a pixmap.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

AboutDialog::AboutDialog(const AboutEnvironment &environment, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>()), m_environment(environment)
{
    // Has to run before anything asks for a picture under ":/about/".
    initAboutResources();
    m_ui->setupUi(this);
    Ui::AboutDialog &ui = *m_ui;

    // The dialog deletes itself on closing, so it must be created with new, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Width, Height);

    // Black everywhere, white writing, a lime link.
    const QFont windowFont = pixelFont(font(), 11);
    setFont(windowFont);
    setColors(this, Qt::black, Qt::white);
    setColors(ui.infoPanel, Qt::black, Qt::white);
    setColors(ui.catPanel, Qt::black, Qt::white);
    ui.nameLabel->setFont(pixelFont(windowFont, 16));
    for (QPushButton *button : {ui.okButton, ui.infoButton}) {
        button->setFont(pixelFont(windowFont, 16));
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
    }
    QFont linkFont = windowFont;
    linkFont.setUnderline(true);
    ui.siteLink->setFont(linkFont);
    setColors(ui.siteLink, Qt::black, QColor(0x00, 0xFF, 0x00));

    // The rain starts first, its grid laid over the window's outer size at
    // creation; what falls outside the client area is not seen.
    ui.rainView->resize(size());
    // Before the native window exists there is no handle to ask for margins; the empty ones passed
    // then make outerSize fall back on its fixed frame.
    ui.rainView->start(
        QStringLiteral("kel"),
        outerSize(size(), windowHandle() ? windowHandle()->frameMargins() : QMargins()));

    const identity::Identity &identity = m_environment.identity;
    //: %1 is the program's name.
    setWindowTitle(tr("About %1").arg(identity.productName));
    ui.nameLabel->setText(identity.productName + QLatin1Char(' ') + identity.version);
    ui.siteLink->setText(m_environment.siteHost);
    ui.siteLink->setToolTip(web::homePageAddress(m_environment.siteHost).toString());
    ui.siteLink->setAccessibleName(m_environment.siteHost);
    ui.infoButton->setIcon(QIcon(QStringLiteral(":/about/arrow.svg")));
    ui.infoButton->setIconSize(QSize(16, 16));
    renderPictures();

    // The picture waits centred beneath the panel.
    ui.catPanel->move((width() - ui.catPanel->width()) / 2, (height() - ui.catPanel->height()) / 2);

    m_infoMenu = new QMenu(this);
    m_infoMenu->setObjectName(QStringLiteral("infoMenu"));
    m_infoMenu->addActions({ui.actionAcknowledgements, ui.actionUninstall, ui.actionLicense});

    m_slideTimer.setInterval(SlideInterval);
    m_slideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_slideTimer, &QTimer::timeout, this, &AboutDialog::slideStep);

    connect(ui.okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.infoButton, &QPushButton::clicked, this, &AboutDialog::showInfoMenu);
    // The rule hears of each closing here and is asked before each opening in showInfoMenu, both
    // with times from the same tickCount.
    connect(m_infoMenu, &QMenu::aboutToHide, this,
            [this] { m_menuRule.closed(m_ui->infoButton, m_infoMenu, m_environment.tickCount()); });
    connect(ui.actionAcknowledgements, &QAction::triggered, this, [this] {
        m_environment.shell.openUrl(acknowledgementsAddress(m_environment.siteHost));
    });
    connect(ui.actionUninstall, &QAction::triggered, this,
            [this] { m_environment.shell.openUrl(uninstallPageAddress(m_environment.siteHost)); });
    connect(ui.actionLicense, &QAction::triggered, this, &AboutDialog::showLicense);

    // The window is dragged by its background and most of what is on it;
    // the buttons, the link and the picture's margin keep their clicks.
    m_drag = new desktop::WindowDrag(
        this, {ui.rainView, ui.infoPanel, ui.appIcon, ui.logo, ui.nameLabel, ui.catPicture});
    for (QWidget *picture : {ui.appIcon, ui.catPicture, ui.siteLink})
        picture->installEventFilter(this);
    // Unhandled mouse events would otherwise go on to the parent widget, where a press could begin
    // a drag.
    ui.siteLink->setAttribute(Qt::WA_NoMousePropagation);
    ui.catPanel->setAttribute(Qt::WA_NoMousePropagation);

    // Centred on the screen rather than over the main window.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The dialog's own centre is subtracted to get its top left corner: a 400x300 dialog on a free
    // area of 1920x1040 at the origin goes to 959 - 199 = 760 and 519 - 149 = 370. With no screen
    // the position is left alone.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here because unique_ptr needs the complete Ui::AboutDialog to delete it.
AboutDialog::~AboutDialog() = default;

// Draws the artwork for the present pixel ratio, at creation and again whenever the window changes
// screens.
void AboutDialog::renderPictures()
{
    const qreal ratio = devicePixelRatioF();
    m_ui->logo->setPixmap(
        renderPicture(QStringLiteral(":/about/logo.svg"), m_ui->logo->size(), ratio));
    m_ui->catPicture->setPixmap(
        renderPicture(QStringLiteral(":/about/cat.svg"), m_ui->catPicture->size(), ratio));
    m_ui->appIcon->setPixmap(m_environment.icon.pixmap(m_ui->appIcon->size(), ratio));
}

// Shows the picture before the first step, so that it is already there when the panel uncovers it.
// A second double-click during the slide changes nothing.
void AboutDialog::startSlide()
{
    if (isSliding())
        return;
    m_ui->catPanel->show();
    m_slideTimer.start();
}

// One timer tick moves the panel right. It stops when the left edge is past the dialog's width,
// not on it: with a width of 400 and steps of 5 from 0, it ends at 405.
void AboutDialog::slideStep()
{
    QWidget *panel = m_ui->infoPanel;
    panel->move(panel->x() + SlideDistance, panel->y());
    if (width() < panel->x())
        m_slideTimer.stop();
}

// Puts the panel back at once, without a slide. It does nothing during a slide, as the running
// timer would push the panel away again.
void AboutDialog::coverPicture()
{
    if (isSliding())
        return;
    m_ui->catPanel->hide();
    QWidget *panel = m_ui->infoPanel;
    panel->move((width() - panel->width()) / 2, panel->y());
}

void AboutDialog::showInfoMenu()
{
    QPushButton *button = m_ui->infoButton;
    if (!m_menuRule.mayOpen(button, m_infoMenu, m_environment.tickCount()))
        return;
    // popup() returns at once, so the closing is noticed through aboutToHide and not here.
    m_infoMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void AboutDialog::showLicense()
{
    const QString path = licensePath(m_environment.applicationFolder);
    // A link counts when its target is there.
    if (QFileInfo::exists(path))
        m_environment.shell.openFile(path);
    else
        m_environment.dialogs.showMessage(this, tr("File not found!"), tr("License"),
                                          desktop::MessageIcon::Error);
}

bool AboutDialog::isDragging() const
{
    return m_drag->isDragging();
}

// Reacts to events but passes them on to the base class, so the watched widgets still receive
// them.
bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_ui->appIcon)
            startSlide();
        else if (watched == m_ui->catPicture)
            coverPicture();
    }
    if (watched == m_ui->siteLink) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release reaches the link even when the pointer has left it with the button held,
            // so the position is checked too: dragging off the link cancels the click.
            if (mouse->button() == Qt::LeftButton &&
                m_ui->siteLink->rect().contains(mouse->position().toPoint()))
                m_environment.shell.openUrl(web::homePageAddress(m_environment.siteHost));
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool AboutDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // The pixmaps are drawn for one pixel ratio and would look blurred or coarse on a screen with
    // another.
    if (event->type() == QEvent::ScreenChangeInternal)
        renderPictures();
    return handled;
}

} // namespace about
