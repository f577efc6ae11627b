#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

namespace app {

// What the main window is given from outside: where it lives and the
// services it talks to the desktop through.
struct AppEnvironment
{
    QString applicationFolder; // holds gmic/, license.txt, maybe settings.ini
    QString executablePath;    // read for the version information
    platform::Dialogs &dialogs;
    platform::Shell &shell;
};

} // namespace app
