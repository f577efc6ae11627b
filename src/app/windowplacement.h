#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace app {

// Where a window's frame of that size goes when first shown: centred in the
// screen's available area, and never above or left of it when too large.
QPoint firstPlace(QSize frame, const QRect &available);

// Places a window shown for the first time within its screen's free area,
// centred. On a small screen, or at a large scale, the designed size may not
// fit; the menu bar must never start above the screen.
void placeFirstTime(QWidget &window);

} // namespace app
