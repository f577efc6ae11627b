#pragma once

class QWidget;

namespace platform {
class Dialogs;
}

namespace app {

// Asks whether to stop the running batch and quit. True for "Stop and
// Quit"; false for "Cancel" or a box closed otherwise.
bool confirmStopAndQuit(platform::Dialogs &dialogs, QWidget *owner);

} // namespace app
