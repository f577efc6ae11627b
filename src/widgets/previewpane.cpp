#include "previewpane.h"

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

void PreviewPane::setImage(const QImage &image, const QString &source)
{
    m_image = image;
    m_source = source;
    m_scaled = QPixmap();
    update();
}

void PreviewPane::clear()
{
    setImage({}, {});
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

void PreviewPane::paintEvent(QPaintEvent *)
{
    const QRect target = fittedRect(m_image.size(), rect());
    if (target.isEmpty())
        return;
    // Scale once per size, in device pixels, so a high-density screen gets
    // a sharp picture and repaints cost a blit; blocks keep hard edges.
    const qreal ratio = devicePixelRatioF();
    const QSize devicePixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.size() != devicePixels) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace widgets
