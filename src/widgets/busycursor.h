#pragma once

#include <Qt>

namespace widgets {

// The busy cursor for one piece of work: shown over the whole program while
// the work says it is busy, and taken back when it is done or this goes.
// Each piece of work has its own, so one ending does not take back
// another's. Work the user can go on beside shows the arrow with a busy
// mark; work that blocks the input, the plain wait cursor.
class BusyCursor
{
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor) : m_shape(shape) {}
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    ~BusyCursor() { setBusy(false); }

    void setBusy(bool busy);

private:
    Qt::CursorShape m_shape;
    bool m_busy = false;
};

} // namespace widgets
