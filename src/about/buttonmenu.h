#pragma once

#include <QtGlobal>

#include <functional>

namespace about {

// Milliseconds of a steady clock, wrapping at 2^32 like a system tick count.
quint32 steadyTickCount();

using TickSource = std::function<quint32()>;

// When a drop-down below a button may open. A click on the button while its
// menu is open first closes the menu; without this rule the same click
// would open it again at once. So a click within 100 ms of the menu closing
// is swallowed once, and the click after that opens the menu again.
class ButtonMenuRule
{
public:
    static constexpr quint32 ReopenDelay = 100; // ms

    // Whether the menu of `button` may open now. Refusing forgets the last
    // menu, so only one click is swallowed.
    bool mayOpen(const void *button, const void *menu, quint32 now);

    // The menu of `button` has just closed.
    void closed(const void *button, const void *menu, quint32 now);

private:
    const void *m_lastButton = nullptr;
    const void *m_lastMenu = nullptr;
    quint32 m_lastTick = 0;
};

} // namespace about
