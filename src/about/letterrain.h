#pragma once

#include <QRandomGenerator>
#include <QRgb>
#include <QSize>
#include <QString>

#include <vector>

namespace about {

// One falling drop of the About window's rain, in grid cells.
struct RainDrop
{
    int column = 0;
    int row = 0;        // the head, from 0 to rows() + 1
    int speed = 1;      // moves one row every speed-th frame, 1 to 3
    int brightness = 0; // per cent, 0 to 99
};

// What a frame does to one cell.
enum class CellChange
{
    Erase, // filled black: the end of a drop's trail
    Trail, // a letter in the dim colour, just above the head
    Head   // a letter in the bright colour
};

struct RainCell
{
    int column = 0;
    int row = 0;
    CellChange change = CellChange::Erase;
    int letter = 0; // index into the rain's letters; unused for Erase
    int brightness = 0;
};

// The row whose cell is cleared when a head is at `headRow`: forty rows
// back, counted cyclically over rows + 1 rows. This is what bounds a trail.
int tailRow(int headRow, int rows);

// Head and trail colours of a drop: greenish, scaled by the brightness.
QRgb headColor(int brightness);
QRgb trailColor(int brightness);

// The rain's state and its step, without any drawing: a frame yields the
// cells it changes, at most three per drop, for a canvas to paint.
class LetterRain
{
public:
    static constexpr int CellWidth = 8;
    static constexpr int CellHeight = 12;
    static constexpr int MaxDrops = 5000;
    static constexpr int TailDistance = 40;

    // The grid comes from `area` once; later restarts keep it.
    LetterRain(QSize area, const QString &letters,
               quint32 seed = QRandomGenerator::global()->generate());

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    const QString &letters() const { return m_letters; }
    int frameCount() const { return m_frameCount; }

    // Two drops per column, at random rows, as far as the pool allows.
    void restart();

    // One frame: `cells` is refilled with this frame's changes in drop
    // order (erase, trail, head per drop), then the drops move on.
    void step(std::vector<RainCell> &cells);

    const std::vector<RainDrop> &drops() const { return m_drops; }
    std::vector<RainDrop> &drops() { return m_drops; }

private:
    void addDrop();
    void renew(RainDrop &drop);

    QString m_letters;
    int m_columns = 0;
    int m_rows = 0;
    int m_frameCount = 0;
    std::vector<RainDrop> m_drops;
    QRandomGenerator m_random;
};

} // namespace about
