#pragma once

#include <QString>

namespace app {

// What the shipped program and its test builds differ in.
struct ProgramSetup
{
    QString siteHost;        // the maker's web site, without a scheme
    QString desktopFileName; // the installed desktop entry's name
};

// The program from start to end: the command line without a window when
// an option is given (see cli::parseBatchCommand()), else the window (see
// runWindow()). Returns the exit code.
int runProgram(int &argc, char **argv, const ProgramSetup &setup);

} // namespace app
