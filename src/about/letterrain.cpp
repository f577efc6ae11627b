/*
 * Moves a pool of drops down a grid and reports which cells change, without drawing. The
 * constructor derives the grid from a pixel area and restart() fills the pool. step() then emits a
 * drop's cells before moving it, and renew() sends a drop that has run out below back to the top.
 */
#include "letterrain.h"

namespace about {

// With 30 rows and a head at row 5, the row goes from -35 to -4 to 27. A negative count of rows
// could keep the loop from ending.
int tailRow(int headRow, int rows)
{
    int row = headRow - LetterRain::TailDistance;
    while (row < 0)
        row += rows + 1;
    return row;
}

namespace {

QRgb greenish(int level)
{
    return qRgb(level * 150 / 255, level, level * 100 / 255);
}

} // namespace

QRgb headColor(int brightness)
{
    return greenish(brightness * 255 / 100);
}

QRgb trailColor(int brightness)
{
    return greenish(brightness * 255 / 100 / 3);
}

LetterRain::LetterRain(QSize area, const QString &letters, quint32 seed)
    : m_letters(letters), m_columns(qMax(0, area.width()) / CellWidth),
      m_rows(qMax(0, area.height()) / CellHeight), m_random(seed)
{
    // The pool is allocated once, at its full size.
    m_drops.reserve(MaxDrops);
    restart();
}

void LetterRain::restart()
{
    m_drops.clear();
    for (int i = 0; i < 2 * m_columns; ++i)
        addDrop();
}

void LetterRain::addDrop()
{
    if (static_cast<int>(m_drops.size()) >= MaxDrops)
        return;
    RainDrop drop;
    // Drops are dealt round the columns: with 10 columns, drop 13 lands in column 3. The divisor
    // is above 0, since restart() makes no call without columns.
    drop.column = static_cast<int>(m_drops.size()) % m_columns;
    drop.row = m_rows > 0 ? m_random.bounded(m_rows) : 0;
    drop.speed = 1 + m_random.bounded(3);
    drop.brightness = m_random.bounded(100);
    m_drops.push_back(drop);
}

void LetterRain::renew(RainDrop &drop)
{
    drop.row = 0;
    drop.speed = 1 + m_random.bounded(3);
    drop.brightness = m_random.bounded(100);
}

void LetterRain::step(std::vector<RainCell> &cells)
{
    cells.clear();
    cells.reserve(3 * m_drops.size());
    const int letterCount = static_cast<int>(m_letters.size());
    for (RainDrop &drop : m_drops) {
        const int letter = letterCount > 0 ? m_random.bounded(letterCount) : 0;
        cells.push_back({drop.column, tailRow(drop.row, m_rows), CellChange::Erase, 0, 0});
        if (drop.row > 0)
            cells.push_back(
                {drop.column, drop.row - 1, CellChange::Trail, letter, drop.brightness});
        cells.push_back({drop.column, drop.row, CellChange::Head, letter, drop.brightness});

        if (m_frameCount % drop.speed == 0) {
            ++drop.row;
            if (drop.row > m_rows + 1)
                renew(drop);
        }
    }
    ++m_frameCount;
}

} // namespace about
