#pragma once

#include <QString>

namespace app {

// What the shipped program and its test builds differ in.
struct ProgramSetup
{
    QString siteHost;        // the maker's web site, without a scheme
    QString desktopFileName; // the installed desktop entry's name
};

// The program from start to end: the application object, the environment
// of the main window (its folder, identity, desktop services, the site's
// client and the update check), the window and its event loop. Returns the
// exit code.
int runProgram(int &argc, char **argv, const ProgramSetup &setup);

} // namespace app
