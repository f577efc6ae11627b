/*
 * Turns a frame's cell changes into pixels of an off-screen image and into the region to repaint.
 * paint() first notes, per grid cell, a pointer to the sprite it ends up showing; then it gathers
 * runs of changed cells row by row, has paintRow() copy them and sets the pointers back to null.
 * Sprites are drawn on first use and kept until clear() meets another pixel ratio. clear() also
 * builds the blank, the grid and the image that the other methods rely on, so the constructor ends
 * with it.
 */
#include "raincanvas.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

namespace about {

namespace {

constexpr int Brightnesses = 100;

// A letter owns 200 slots, trail before head: letter 2 as a head at brightness 30 gets (2 * 2 + 1)
// * 100 + 30 = 530.
int spriteIndex(const RainCell &cell)
{
    const int kind = cell.change == CellChange::Head ? 1 : 0;
    return (cell.letter * 2 + kind) * Brightnesses + qBound(0, cell.brightness, Brightnesses - 1);
}

int devicePixel(int logical, qreal ratio)
{
    return static_cast<int>(std::floor(logical * ratio));
}

} // namespace

RainCanvas::RainCanvas(QSize size, qreal devicePixelRatio, const QString &letters)
    : m_letters(letters), m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    // Only the height of the letters matters: one cell.
    m_font.setPixelSize(LetterRain::CellHeight);
    clear(size, devicePixelRatio);
}

void RainCanvas::clear(QSize size, qreal devicePixelRatio)
{
    // m_ratio starts at 0, so the first call comes through here; a mere change of size keeps the
    // sprites.
    if (!qFuzzyCompare(devicePixelRatio, m_ratio)) {
        m_ratio = devicePixelRatio;
        m_sprites.assign(static_cast<std::size_t>(m_letters.size()) * 2 * Brightnesses, QImage());
        // Sizes are rounded up and positions down, so neighbours may overlap by a pixel but leave
        // no gap: at ratio 1.1 a cell is 9 pixels wide and columns start at 0, 8 and 17.
        const QSize cell(static_cast<int>(std::ceil(LetterRain::CellWidth * m_ratio)),
                         static_cast<int>(std::ceil(LetterRain::CellHeight * m_ratio)));
        m_blank = QImage(cell, QImage::Format_RGB32);
        m_blank.fill(Qt::black);
    }
    m_size = size;
    // Rounded up so that a cell cut by the edge still counts: a width of 446 gives 453 / 8 = 56
    // columns.
    m_columns = (qMax(0, size.width()) + LetterRain::CellWidth - 1) / LetterRain::CellWidth;
    m_rows = (qMax(0, size.height()) + LetterRain::CellHeight - 1) / LetterRain::CellHeight;
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), nullptr);
    m_lefts.resize(static_cast<std::size_t>(m_columns));
    for (int column = 0; column < m_columns; ++column)
        m_lefts[static_cast<std::size_t>(column)] =
            devicePixel(column * LetterRain::CellWidth, m_ratio);
    m_image = QImage((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::black);
}

// The pointer leads into m_blank or m_sprites and holds until clear() replaces them, which is
// longer than paint() keeps it.
const QRgb *RainCanvas::sprite(const RainCell &cell)
{
    if (cell.change == CellChange::Erase || cell.letter < 0 || cell.letter >= m_letters.size())
        return reinterpret_cast<const QRgb *>(m_blank.constBits());
    QImage &sprite = m_sprites[static_cast<std::size_t>(spriteIndex(cell))];
    if (sprite.isNull()) {
        // The copy brings the black ground and the blank's size and stride, which paintRow()
        // assumes for its sources.
        sprite = m_blank.copy();
        sprite.setDevicePixelRatio(m_ratio);
        QPainter painter(&sprite);
        painter.setFont(m_font);
        painter.setPen(QColor(cell.change == CellChange::Head ? headColor(cell.brightness)
                                                              : trailColor(cell.brightness)));
        painter.drawText(QRect(0, 0, LetterRain::CellWidth, LetterRain::CellHeight),
                         Qt::AlignCenter, QString(m_letters.at(cell.letter)));
        painter.end();
        sprite.setDevicePixelRatio(1);
    }
    return reinterpret_cast<const QRgb *>(sprite.constBits());
}

void RainCanvas::paintRow(int row, const std::vector<Span> &spans)
{
    // Pixel row by pixel row, left to right: the picture is walked in
    // memory order, which matters once it is wider than the caches.
    const int top = devicePixel(row * LetterRain::CellHeight, m_ratio);
    // The last row may reach below the picture: at height 374 and ratio 1, row 31 starts at 372
    // and only 2 of its 12 lines are copied.
    const int height = qMin(m_blank.height(), m_image.height() - top);
    const auto stride = static_cast<std::size_t>(m_image.bytesPerLine()) / sizeof(QRgb);
    const auto spriteStride = static_cast<std::size_t>(m_blank.bytesPerLine()) / sizeof(QRgb);
    const QRgb *const *line = m_cells.data() + static_cast<std::size_t>(row) * m_columns;
    const int cellWidth = m_blank.width();
    const int imageWidth = m_image.width();
    auto *pixels = reinterpret_cast<QRgb *>(m_image.bits());
    for (int y = 0; y < height; ++y) {
        QRgb *target = pixels + static_cast<std::size_t>(top + y) * stride;
        for (const Span &span : spans)
            for (int column = span.first; column < span.last; ++column) {
                const int left = m_lefts[static_cast<std::size_t>(column)];
                const int width = qMin(cellWidth, imageWidth - left);
                const QRgb *source = line[column] + static_cast<std::size_t>(y) * spriteStride;
                for (int x = 0; x < width; ++x)
                    target[left + x] = source[x];
            }
    }
}

QRegion RainCanvas::paint(const std::vector<RainCell> &cells)
{
    // First settle what each cell ends up showing, then copy row-wise.
    for (const RainCell &cell : cells) {
        // LetterRain lets heads run past its last row, and its grid may be larger than this
        // picture, so cells outside are normal input.
        if (cell.column < 0 || cell.column >= m_columns || cell.row < 0 || cell.row >= m_rows)
            continue;
        m_cells[static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(m_columns) +
                static_cast<std::size_t>(cell.column)] = sprite(cell);
    }

    // Runs of changed cells along each row come out in the banded order
    // that QRegion keeps, so building it needs no sorting or merging.
    m_runs.clear();
    const QRect bounds(QPoint(0, 0), m_size);
    for (int row = 0; row < m_rows; ++row) {
        const QRgb **line = m_cells.data() + static_cast<std::size_t>(row) * m_columns;
        m_spans.clear();
        for (int column = 0; column < m_columns;) {
            if (!line[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < m_columns && line[column])
                ++column;
            m_spans.push_back({first, column});
            m_runs.push_back(QRect(first * LetterRain::CellWidth, row * LetterRain::CellHeight,
                                   (column - first) * LetterRain::CellWidth, LetterRain::CellHeight)
                                 .intersected(bounds));
        }
        if (m_spans.empty())
            continue;
        paintRow(row, m_spans);
        // Without this reset the next frame would copy and report these cells again.
        for (const Span &span : m_spans)
            std::fill(line + span.first, line + span.last, nullptr);
    }
    QRegion region;
    region.setRects(m_runs.data(), static_cast<int>(m_runs.size()));
    return region;
}

} // namespace about
