#pragma once

#include <QByteArray>

#include <chrono>

namespace platform {

// Whether the session bus at `address` (in D-Bus's address form, or, when
// empty, where the bus library looks without one) answers a greeting
// within `deadline`. Qt waits on the session bus without a bound in places
// (its accessibility bridge while the application object is made, among
// others), so a bus that takes connections and never answers would keep the
// window from ever showing. True as well when there is nothing to ask, or
// only a kind of address not asked here: Qt then finds out by itself, at
// once or not at all as before.
bool sessionBusAnswers(const QByteArray &address, std::chrono::milliseconds deadline);

// The address of this process's session bus, empty when none is set.
QByteArray sessionBusAddress();

// Points this process at no session bus, so that every use Qt makes of it
// fails at once instead of waiting. Before the application object exists.
void forgetSessionBus();

} // namespace platform
