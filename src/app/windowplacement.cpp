#include "windowplacement.h"

namespace app {

QPoint firstPlace(QSize frame, const QRect &available)
{
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    return available.topLeft() + QPoint(room.width() / 2, room.height() / 2);
}

} // namespace app
