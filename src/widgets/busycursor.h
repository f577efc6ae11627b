#pragma once

namespace widgets {

// The busy cursor for one piece of work: shown over the whole program while
// the work says it is busy, and taken back when it is done or this goes.
// Each piece of work has its own, so one ending does not take back
// another's.
class BusyCursor
{
public:
    BusyCursor() = default;
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    ~BusyCursor() { setBusy(false); }

    void setBusy(bool busy);

private:
    bool m_busy = false;
};

} // namespace widgets
