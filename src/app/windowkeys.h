#pragma once

#include <QKeySequence>
#include <QList>

namespace Ui {
class MainWindow;
}

namespace app {

// The desktop's keys for a standard command; `fallback` where it has none
// (Windows-like key schemes have no key for Quit).
QList<QKeySequence> standardKeys(QKeySequence::StandardKey command, const QKeySequence &fallback);

// The desktop's standard keys for the window's commands; each menu item
// shows its key beside its text.
void assignShortcuts(const Ui::MainWindow &ui);

// The keys that press "Convert": Ctrl with Return, or with the keypad's
// Enter.
QList<QKeySequence> convertKeys();

} // namespace app
