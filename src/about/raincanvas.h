#pragma once

#include "about/letterrain.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <vector>

namespace about {

// The off-screen picture of the rain. It paints a frame's cells and tells
// which area changed, so a window repaints only that.
class RainCanvas
{
public:
    // `size` is in device-independent pixels; the picture holds
    // size × devicePixelRatio pixels so the letters stay sharp.
    RainCanvas(QSize size, qreal devicePixelRatio, const QString &letters);

    // All black again, at a new size or pixel ratio.
    void clear(QSize size, qreal devicePixelRatio);

    // Paints the cells and returns the area they cover, in device-independent
    // pixels, clipped to the picture.
    QRegion paint(const std::vector<RainCell> &cells);

    const QImage &image() const { return m_image; }
    QSize size() const { return m_size; }

private:
    const QImage &sprite(const RainCell &cell);
    void blit(const QImage &source, int column, int row);
    QRect deviceCell(int column, int row) const;

    QString m_letters;
    QSize m_size;
    qreal m_ratio = 1;
    QImage m_image;
    QFont m_font;
    // Letters are drawn once per letter, kind and brightness, then copied.
    std::vector<QImage> m_sprites;
    QImage m_blank;
    // Cells touched by the frame being painted, one flag per cell.
    std::vector<unsigned char> m_dirty;
};

} // namespace about
