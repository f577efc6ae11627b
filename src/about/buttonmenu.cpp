/*
 * Decides whether a click may open a drop-down: closed() records button, menu and tick, and
 * mayOpen() compares the next click with that record.
 */
#include "buttonmenu.h"

#include <chrono>

namespace about {

quint32 steadyTickCount()
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// A close at tick 4294967290 and a click at 20 differ by 26, so that click is refused.
bool ButtonMenuRule::mayOpen(const void *button, const void *menu, quint32 now)
{
    // Unsigned subtraction stays right across the counter's wrap.
    if (button == m_lastButton && menu == m_lastMenu && now - m_lastTick < ReopenDelay) {
        m_lastButton = nullptr;
        m_lastMenu = nullptr;
        return false;
    }
    return true;
}

void ButtonMenuRule::closed(const void *button, const void *menu, quint32 now)
{
    m_lastButton = button;
    m_lastMenu = menu;
    m_lastTick = now;
}

} // namespace about
