#include "rainview.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace about {

RainView::RainView(QWidget *parent) : QWidget(parent)
{
    // Every pixel comes from the canvas; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(FrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &RainView::advance);
}

RainView::~RainView() = default;

void RainView::start(const QString &letters, QSize gridArea)
{
    m_rain = std::make_unique<LetterRain>(gridArea.isEmpty() ? size() : gridArea, letters);
    m_canvas = std::make_unique<RainCanvas>(size(), devicePixelRatioF(), letters);
    m_timer.start();
}

void RainView::advance()
{
    if (!m_rain)
        return;
    m_rain->step(m_cells);
    QRegion changed = m_canvas->paint(m_cells);
    // Under a panel the rain stays in the canvas only; repainting there
    // would redraw the panel for nothing.
    for (QObject *object : children()) {
        const auto *child = qobject_cast<QWidget *>(object);
        if (child && child->isVisible() && !child->isWindow())
            changed -= child->geometry();
    }
    if (!changed.isEmpty())
        update(changed);
    Q_EMIT frameShown();
}

void RainView::clear()
{
    if (!m_rain)
        return;
    m_canvas->clear(size(), devicePixelRatioF());
    m_rain->restart();
    update();
}

void RainView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_canvas) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    const QImage &image = m_canvas->image();
    const qreal ratio = image.devicePixelRatio();
    for (const QRect &rect : event->region()) {
        const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                            rect.height() * ratio);
        painter.drawImage(QRectF(rect), image, source);
    }
}

void RainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clear();
}

bool RainView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // On a screen of another pixel ratio the letters are drawn anew.
    if (event->type() == QEvent::ScreenChangeInternal && m_canvas &&
        !qFuzzyCompare(m_canvas->image().devicePixelRatio(), devicePixelRatioF()))
        clear();
    return handled;
}

} // namespace about
