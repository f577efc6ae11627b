/*
 * Shows a small always-on-top window that offers a new version and leads to its download page.
 * open() unfolds it and starts two timers, one counting down to the close and one recolouring the
 * link. The close button, the link and the countdown of a visible notice all end in dismiss(),
 * which stops the timers and the animation. One animation object serves both opening and
 * collapsing, and m_closing tells its finished handler which of the two has ended.
 */
#include "updatenotice.h"

#include "ui_updatenotice.h"

#include "desktop/shell.h"
#include "desktop/windowdrag.h"
#include "web/siteaddress.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <exception>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found in
// the global one.
static void initUpdateResources()
{
    Q_INIT_RESOURCE(update);
}

namespace update {

QRect noticeGeometry(const QRect &screen, const QSize &size, int margin)
{
    // On a 1920 x 1080 screen at the origin, a 320 x 68 notice with margin 5 gets x = 1920 - 320 -
    // 5 = 1595 and y = 5.
    return QRect(QPoint(screen.x() + screen.width() - size.width() - margin, screen.y() + margin),
                 size);
}

QUrl noticeLinkTarget(const QString &downloadUrl, const QString &host)
{
    QUrl url(downloadUrl.trimmed());
    const QString scheme = url.scheme();
    // QUrl keeps the scheme in lower case, so a link written in capitals passes too; an ftp or
    // file link or a bare word falls through to the home page.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url;
    return web::homePageAddress(host);
}

UpdateNotice::UpdateNotice(const Content &content, desktop::Shell &shell, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::UpdateNotice>()), m_shell(shell), m_mainWindow(mainWindow),
      m_content(content), m_closeTimer(new QTimer(this)), m_linkTimer(new QTimer(this)),
      m_animation(new QPropertyAnimation(this, "geometry", this))
{
    initUpdateResources();
    m_ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);

    const QIcon icon = mainWindow && !mainWindow->windowIcon().isNull()
                           ? mainWindow->windowIcon()
                           : QApplication::windowIcon();
    m_ui->iconLabel->setPixmap(icon.pixmap(QSize(48, 48)));
    //: %1 is the program's name, %2 the new version's number.
    m_ui->linkLabel->setText(
        tr("Click to download %1 %2").arg(m_content.productName, m_content.latestVersion));
    m_ui->linkLabel->setAccessibleName(m_ui->linkLabel->text());

    // The animations squeeze the window below what its layout would allow.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    resize(320, 68);
    QScreen *screen = QGuiApplication::primaryScreen();
    m_place = noticeGeometry(screen ? screen->geometry() : QRect(), size());
    move(m_place.topLeft());

    // Any of these moves the window when dragged; the link and the close
    // button keep their presses to themselves.
    m_drag = new desktop::WindowDrag(
        this, {this, m_ui->noticeFrame, m_ui->iconLabel, m_ui->titleLabel, m_ui->closePanel});
    m_ui->linkLabel->installEventFilter(this);
    m_ui->linkLabel->setAttribute(Qt::WA_NoMousePropagation);

    connect(m_ui->closeButton, &QToolButton::clicked, this, &UpdateNotice::dismiss);
    connect(m_closeTimer, &QTimer::timeout, this, &UpdateNotice::countDown);
    m_linkTimer->setInterval(100);
    connect(m_linkTimer, &QTimer::timeout, this, &UpdateNotice::updateLinkColour);
    m_animation->setDuration(int(AnimationTime.count()));
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_closing)
            dismiss();
    });
}

// Defined here, where Ui::UpdateNotice is complete, since the unique_ptr has to delete it.
UpdateNotice::~UpdateNotice() = default;

bool UpdateNotice::isDragging() const
{
    return m_drag->isDragging();
}

QRect UpdateNotice::collapsedGeometry() const
{
    const QRect full = geometry();
    // A notice at x = 1595 and 320 wide spans 1595 to 1914 and collapses to the one-pixel column
    // at 1754.
    return QRect(full.center().x(), full.y(), 1, full.height());
}

void UpdateNotice::open(std::chrono::milliseconds tick)
{
    m_closeTimer->start(tick);
    m_linkTimer->start();
    updateLinkColour();
    // Opens from its centre outwards.
    m_closing = false;
    // The full place is set first because collapsedGeometry() works from the current geometry,
    // which a run cut short can have left narrow.
    setGeometry(m_place);
    const QRect full = geometry();
    m_animation->stop();
    m_animation->setStartValue(collapsedGeometry());
    m_animation->setEndValue(full);
    setGeometry(collapsedGeometry());
    show();
    m_animation->start();
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void UpdateNotice::dismiss()
{
    m_closeTimer->stop();
    m_linkTimer->stop();
    m_animation->stop();
    if (m_closing) {
        // Back in place, should anything show the object again.
        setGeometry(m_place);
        m_closing = false;
    }
    close();
}

void UpdateNotice::openDownloadPage()
{
    try {
        m_shell.openUrl(noticeLinkTarget(m_content.downloadUrl, m_content.host));
    } catch (const std::exception &) {
        // The notice goes away whether or not the browser came up.
    }
    dismiss();
}

// Counting from 11, the first tick leaves 10 and the eleventh leaves 0, which ends the notice.
void UpdateNotice::countDown()
{
    // Runs on while the pointer rests on the notice or drags it.
    if (--m_closeCountdown > 0)
        return;
    m_closeTimer->stop();
    m_linkTimer->stop();
    if (!isVisible())
        return;
    // Only the countdown's close is animated: collapsing towards the centre.
    m_closing = true;
    // Taken before the collapse, so that dismiss() puts a dragged notice back where the user left
    // it and not in the corner.
    m_place = geometry();
    m_animation->stop();
    m_animation->setStartValue(geometry());
    m_animation->setEndValue(collapsedGeometry());
    m_animation->start();
}

void UpdateNotice::updateLinkColour()
{
    QLabel *link = m_ui->linkLabel;
    // The pointer is polled on each timer tick, so no enter or leave events are needed. The
    // colours come from the application's palette each time and follow a change of theme.
    const bool hovered = link->rect().contains(link->mapFromGlobal(QCursor::pos()));
    QPalette palette = link->palette();
    palette.setColor(
        QPalette::WindowText,
        QApplication::palette().color(hovered ? QPalette::Highlight : QPalette::WindowText));
    link->setPalette(palette);
}

bool UpdateNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->linkLabel && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the label, the watched object. A press on the link that is
        // released outside it opens nothing.
        if (mouse->button() == Qt::LeftButton &&
            m_ui->linkLabel->rect().contains(mouse->position().toPoint())) {
            openDownloadPage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace update
