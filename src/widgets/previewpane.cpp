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
}

void PreviewPane::setImage(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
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
    // a sharp picture and repaints cost a blit.
    const qreal ratio = devicePixelRatioF();
    const QSize devicePixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.size() != devicePixels) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace widgets
