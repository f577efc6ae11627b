#include "raincanvas.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace about {

namespace {

constexpr int Brightnesses = 100;

int spriteIndex(const RainCell &cell)
{
    const int kind = cell.change == CellChange::Head ? 1 : 0;
    return (cell.letter * 2 + kind) * Brightnesses + qBound(0, cell.brightness, Brightnesses - 1);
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
    const bool newRatio = !qFuzzyCompare(devicePixelRatio, m_ratio) || m_blank.isNull();
    m_size = size;
    m_ratio = devicePixelRatio;
    m_image = QImage((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::black);
    if (newRatio) {
        m_sprites.assign(static_cast<std::size_t>(m_letters.size()) * 2 * Brightnesses, QImage());
        const QSize cell(static_cast<int>(std::ceil(LetterRain::CellWidth * m_ratio)),
                         static_cast<int>(std::ceil(LetterRain::CellHeight * m_ratio)));
        m_blank = QImage(cell, QImage::Format_RGB32);
        m_blank.fill(Qt::black);
    }
}

const QImage &RainCanvas::sprite(const RainCell &cell)
{
    if (cell.change == CellChange::Erase || cell.letter < 0 || cell.letter >= m_letters.size())
        return m_blank;
    QImage &sprite = m_sprites[static_cast<std::size_t>(spriteIndex(cell))];
    if (sprite.isNull()) {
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
    return sprite;
}

QRect RainCanvas::deviceCell(int column, int row) const
{
    const QRect logical(column * LetterRain::CellWidth, row * LetterRain::CellHeight,
                        LetterRain::CellWidth, LetterRain::CellHeight);
    const QRect device(QPoint(static_cast<int>(std::floor(logical.left() * m_ratio)),
                              static_cast<int>(std::floor(logical.top() * m_ratio))),
                       m_blank.size());
    return device.intersected(m_image.rect());
}

void RainCanvas::blit(const QImage &source, int column, int row)
{
    const QRect target = deviceCell(column, row);
    if (target.isEmpty())
        return;
    // A straight copy of whole rows: much cheaper than a painter per cell,
    // and the letters are opaque on black anyway.
    const auto bytes = static_cast<std::size_t>(target.width()) * sizeof(QRgb);
    for (int y = 0; y < target.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(m_image.scanLine(target.top() + y)) + target.left();
        std::memcpy(to, from, bytes);
    }
}

QRegion RainCanvas::paint(const std::vector<RainCell> &cells)
{
    const int columns = (m_size.width() + LetterRain::CellWidth - 1) / LetterRain::CellWidth;
    const int rows = (m_size.height() + LetterRain::CellHeight - 1) / LetterRain::CellHeight;
    m_dirty.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);

    for (const RainCell &cell : cells) {
        if (cell.column < 0 || cell.column >= columns || cell.row < 0 || cell.row >= rows)
            continue;
        blit(sprite(cell), cell.column, cell.row);
        m_dirty[static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(cell.column)] = 1;
    }

    // Runs of changed cells along each row, already in the banded order
    // that QRegion keeps, so building it costs no sorting or merging.
    std::vector<QRect> runs;
    const QRect bounds(QPoint(0, 0), m_size);
    for (int row = 0; row < rows; ++row) {
        const unsigned char *flags = m_dirty.data() + static_cast<std::size_t>(row) * columns;
        for (int column = 0; column < columns;) {
            if (!flags[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && flags[column])
                ++column;
            runs.push_back(QRect(first * LetterRain::CellWidth, row * LetterRain::CellHeight,
                                 (column - first) * LetterRain::CellWidth, LetterRain::CellHeight)
                               .intersected(bounds));
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

} // namespace about
