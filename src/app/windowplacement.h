#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// Where a window's frame of that size goes when first shown: centred in the
// screen's available area, and never above or left of it when too large.
QPoint firstPlace(QSize frame, const QRect &available);

} // namespace app
