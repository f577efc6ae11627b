/*
 * Shows a small frameless window at the top right of the primary screen, offering a newer version
 * for download. Opening widens it from a thin strip; the countdown, the close button and a click
 * on the link all end in the same dismissal, which narrows it again and then closes it. One
 * animation serves both directions, and m_closing tells its end handler which one ran. m_place
 * holds the resting position, which dragging moves along.
 */
#include "updatenotice.h"

#include "siteaddress.h"
#include "ui_updatenotice.h"

#include "platform/shell.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <exception>

// Stands outside the namespace because Q_INIT_RESOURCE declares the resource's function where it
// is used; inside web the name would not be found.
static void initWebResources()
{
    Q_INIT_RESOURCE(web);
}

namespace web {

// Places the window at the top right, margin pixels from both edges. On a screen 1920 wide
// starting at 0, a width of 320 and a margin of 10 give x = 1590 and y = 10. Adding the screen's
// own origin keeps this right for a screen that does not start at 0.
QRect noticeGeometry(const QRect &screen, const QSize &size, int margin)
{
    return QRect(QPoint(screen.x() + screen.width() - size.width() - margin, screen.y() + margin),
                 size);
}

QUrl noticeLinkTarget(const QString &downloadUrl, const QString &host)
{
    const QUrl url(downloadUrl.trimmed());
    const QString scheme = url.scheme();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url;
    return homePageAddress(host);
}

UpdateNotice::UpdateNotice(const Content &content, platform::Shell &shell, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::UpdateNotice>()), m_shell(shell), m_mainWindow(mainWindow),
      m_content(content), m_closeTimer(new QTimer(this)), m_linkTimer(new QTimer(this)),
      m_animation(new QPropertyAnimation(this, "geometry", this))
{
    initWebResources();
    m_ui->setupUi(this);
    // The notice appears unasked, so it must not take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);

    const QIcon icon = mainWindow && !mainWindow->windowIcon().isNull()
                           ? mainWindow->windowIcon()
                           : QApplication::windowIcon();
    m_ui->iconLabel->setPixmap(icon.pixmap(QSize(48, 48)));
    m_ui->linkLabel->setText(QStringLiteral("Click to download %1 %2")
                                 .arg(m_content.productName, m_content.latestVersion));
    m_ui->linkLabel->setAccessibleName(m_ui->linkLabel->text());

    // The animations squeeze the window below what its layout would allow.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    resize(320, 68);
    QScreen *screen = QGuiApplication::primaryScreen();
    m_place = noticeGeometry(screen ? screen->geometry() : QRect(), size());
    move(m_place.topLeft());

    // Any of these moves the window when dragged; the link and the close
    // button keep their clicks.
    for (QWidget *handle :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(m_ui->noticeFrame),
          static_cast<QWidget *>(m_ui->iconLabel), static_cast<QWidget *>(m_ui->titleLabel),
          static_cast<QWidget *>(m_ui->closePanel)})
        handle->installEventFilter(this);
    m_ui->linkLabel->installEventFilter(this);

    connect(m_ui->closeButton, &QToolButton::clicked, this, &UpdateNotice::dismiss);
    connect(m_closeTimer, &QTimer::timeout, this, &UpdateNotice::countDown);
    m_linkTimer->setInterval(100);
    connect(m_linkTimer, &QTimer::timeout, this, &UpdateNotice::updateLinkColour);
    m_animation->setDuration(int(AnimationTime.count()));
    // Also runs when the opening animation ends; then m_closing is false and the window stays.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_closing) {
            close();
            // Back in place, should anything show the object again.
            setGeometry(m_place);
        }
    });
}

UpdateNotice::~UpdateNotice() = default;

// A strip one pixel wide at the middle of the present geometry, at full height. From x = 1590 and
// width 320 it lies at x = 1749. Callers must set the geometry they want it derived from first.
QRect UpdateNotice::collapsedGeometry() const
{
    const QRect full = geometry();
    return QRect(full.center().x(), full.y(), 1, full.height());
}

void UpdateNotice::open(std::chrono::milliseconds tick)
{
    m_closeTimer->start(tick);
    m_linkTimer->start();
    updateLinkColour();
    // Opens from its centre outwards.
    m_closing = false;
    // Back to full size before the strip is worked out, since collapsedGeometry() reads the
    // current geometry.
    setGeometry(m_place);
    const QRect full = geometry();
    m_animation->stop();
    m_animation->setStartValue(collapsedGeometry());
    m_animation->setEndValue(full);
    // Narrowed before show(), so the full window does not flash up ahead of the animation.
    setGeometry(collapsedGeometry());
    show();
    m_animation->start();
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void UpdateNotice::dismiss()
{
    // Several triggers can come together, such as a click on the link as the countdown ends; the
    // first one wins.
    if (!isVisible() || m_closing)
        return;
    m_closing = true;
    m_closeTimer->stop();
    m_linkTimer->stop();
    // Stopping short of the end emits no finished(), so breaking off the opening does not close
    // the window early.
    m_animation->stop();
    // Starts from the present geometry, so a notice still opening shrinks from the width it has
    // reached.
    m_animation->setStartValue(geometry());
    m_animation->setEndValue(collapsedGeometry());
    m_animation->start();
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

// One tick of the close timer. Starting from 3, say, the ticks leave 2, 1 and 0, and the third
// dismisses the notice.
void UpdateNotice::countDown()
{
    // Runs on while the pointer rests on the notice or drags it.
    if (--m_closeCountdown > 0)
        return;
    m_closeTimer->stop();
    dismiss();
}

// Compares the pointer's position on each timer tick. The colours come from the application's
// palette every time, so a changed palette shows at the next tick.
void UpdateNotice::updateLinkColour()
{
    QLabel *link = m_ui->linkLabel;
    const bool hovered = link->rect().contains(link->mapFromGlobal(QCursor::pos()));
    QPalette palette = link->palette();
    palette.setColor(
        QPalette::WindowText,
        QApplication::palette().color(hovered ? QPalette::Highlight : QPalette::WindowText));
    link->setPalette(palette);
}

bool UpdateNotice::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);

    if (watched == m_ui->linkLabel) {
        // The release must still lie on the label: pressing the link and letting go elsewhere
        // opens nothing.
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
            m_ui->linkLabel->rect().contains(mouse->position().toPoint())) {
            openDownloadPage();
            return true;
        }
        return false;
    }

    // Global coordinates, because positions relative to the window shift as the window itself
    // moves.
    const QPoint global = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::RightButton) {
            m_dragging = true;
            m_dragPosition = global;
        }
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            // Moves by the step since the last event. From (100, 100) to (110, 105) the window
            // shifts by 10 and 5, and the new point becomes the reference for the next step.
            move(pos() + (global - m_dragPosition));
            m_place.moveTopLeft(pos());
            m_dragPosition = global;
        }
        return true;
    default:
        m_dragging = false;
        return true;
    }
}

} // namespace web
