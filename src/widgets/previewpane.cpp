#include "previewpane.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

namespace widgets {

QRect fittedRect(QSize picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2, size.width(), size.height()};
}

PreviewPane::PreviewPane(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(40);
    // A splitter drag or a window resize sends many sizes: only the one it
    // rests at is worth a new picture.
    m_settling.setSingleShot(true);
    m_settling.setInterval(200);
    connect(&m_settling, &QTimer::timeout, this, &PreviewPane::sizeSettled);
}

void PreviewPane::setImage(const QImage &image, const QString &source, const QImage &original,
                           bool actualSize)
{
    m_image = image;
    // Only an original that lines up with the picture can take its place.
    m_original = original.size() == image.size() ? original : QImage();
    m_source = source;
    m_actualSize = actualSize && !image.isNull();
    m_dragged = {};
    update();
}

void PreviewPane::clear()
{
    setImage({}, {});
}

void PreviewPane::setComparing(bool comparing)
{
    m_comparing = comparing;
    update();
}

bool PreviewPane::showsOriginal() const
{
    return (m_comparing || m_held) && !m_original.isNull();
}

const QImage &PreviewPane::shown() const
{
    return showsOriginal() ? m_original : m_image;
}

void PreviewPane::setVisible(bool visible)
{
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    if (was != visible)
        Q_EMIT visibilityChanged(visible);
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_settling.start();
}

void PreviewPane::reveal()
{
    if (!isHidden())
        return;
    show();
    if (auto *splitter = qobject_cast<QSplitter *>(parentWidget())) {
        const int total = splitter->height();
        const int pane = qMin(150, total / 2);
        splitter->setSizes({total - pane, pane});
    }
}

QPoint PreviewPane::toDevice(QPointF logical) const
{
    return (logical * devicePixelRatioF()).toPoint();
}

void PreviewPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_held = true;
    m_dragging = false;
    m_pressedAt = event->position().toPoint();
    update();
}

void PreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_held && !m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - m_pressedAt;
    if (!m_actualSize ||
        (!m_dragging && moved.manhattanLength() < QApplication::startDragDistance()))
        return;
    // A drag moves the part shown; it is not a look at the original.
    m_dragging = true;
    m_held = false;
    m_dragged = moved;
    update();
}

void PreviewPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_held = false;
    if (std::exchange(m_dragging, false) && !m_dragged.isNull())
        Q_EMIT panned(toDevice(m_dragged));
    update();
}

void PreviewPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return QWidget::mouseDoubleClickEvent(event);
    // A command, not a look at the original: what it asks for comes next.
    m_held = false;
    const QPointF at = event->position();
    if (m_actualSize) {
        Q_EMIT panned(toDevice(QPointF(rect().center()) - at));
        return;
    }
    const QRect target = fittedRect(m_image.size(), rect());
    if (target.contains(at.toPoint()))
        Q_EMIT pointChosen(
            {(at.x() - target.x()) / target.width(), (at.y() - target.y()) / target.height()});
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    const QImage &picture = shown();
    if (picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    if (m_actualSize) {
        // One pixel of the picture to one of the screen, centred as far as
        // it is smaller than the pane.
        if (m_scaledFrom != picture.cacheKey() || m_scaled.size() != picture.size()) {
            m_scaled = QPixmap::fromImage(picture);
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledFrom = picture.cacheKey();
        }
        const QSize pane = (QSizeF(size()) * ratio).toSize();
        const QPoint at((pane.width() - picture.width()) / 2,
                        (pane.height() - picture.height()) / 2);
        painter.drawPixmap(QPointF(at) / ratio + QPointF(m_dragged), m_scaled);
        return;
    }
    const QRect target = fittedRect(picture.size(), rect());
    if (target.isEmpty())
        return;
    // Scale once per size, in device pixels, so a high-density screen gets
    // a sharp picture and repaints cost a blit; blocks keep hard edges.
    const QSize devicePixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.size() != devicePixels || m_scaledFrom != picture.cacheKey()) {
        m_scaled = QPixmap::fromImage(
            picture.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFrom = picture.cacheKey();
    }
    painter.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace widgets
