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

    // Paints the cells, a later cell over an earlier one in the same place,
    // and returns the area they cover in device-independent pixels, clipped
    // to the picture.
    QRegion paint(const std::vector<RainCell> &cells);

    const QImage &image() const { return m_image; }
    QSize size() const { return m_size; }

private:
    struct Span
    {
        int first;
        int last; // one past
    };

    // The first pixel of the cell's picture; all share the blank's layout.
    const QRgb *sprite(const RainCell &cell);
    void paintRow(int row, const std::vector<Span> &spans);

    QString m_letters;
    QSize m_size;
    qreal m_ratio = 0;
    int m_columns = 0;
    int m_rows = 0;
    QImage m_image;
    QFont m_font;
    // Letters are drawn once per letter, kind and brightness, then copied.
    std::vector<QImage> m_sprites;
    QImage m_blank;
    // What each cell shows after the frame being painted; null: unchanged.
    std::vector<const QRgb *> m_cells;
    std::vector<int> m_lefts; // each column's first pixel
    std::vector<Span> m_spans;
    std::vector<QRect> m_runs;
};

} // namespace about
