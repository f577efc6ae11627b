/*
 * Fits a window into its screen by shrinking it first, then centring the size that results.
 */
#include "windowplacement.h"

#include <QScreen>
#include <QWidget>

namespace app {

QPoint firstPlace(QSize frame, const QRect &available)
{
    // Negative room becomes 0, which keeps the top left corner visible. An area 1000 wide and a
    // frame of 600 leave 400, so 200 on the left.
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    return available.topLeft() + QPoint(room.width() / 2, room.height() / 2);
}

void placeFirstTime(QWidget &window)
{
    if (const QScreen *where = window.screen()) {
        const QRect available = where->availableGeometry();
        // What the frame adds around the contents, since resize() counts without it.
        const QSize frame = window.frameGeometry().size() - window.size();
        window.resize(window.size().boundedTo(available.size() - frame));
        window.move(firstPlace(window.frameGeometry().size(), available) -
                    window.frameGeometry().topLeft() + window.pos());
    }
}

} // namespace app
