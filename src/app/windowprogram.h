#pragma once

#include "app/program.h"

namespace app {

// The program with its window: the application object, the environment of
// the main window (its folder, identity, desktop services, the site's
// client and the update check), the window with the files and folders the
// arguments name, and its event loop. Returns the exit code.
int runWindow(int &argc, char **argv, const ProgramSetup &setup);

} // namespace app
