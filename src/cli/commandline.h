#pragma once

#include <QDir>
#include <QStringList>

namespace cli {

// The files and folders named on the command line (every argument after the
// program's own name but the first "--", which ends the options), as
// absolute paths; relative ones are taken from
// workingFolder. The main window adds them as a drop would, so "Open with"
// in a file manager and a terminal behave alike.
QStringList commandLinePaths(const QStringList &arguments,
                             const QString &workingFolder = QDir::currentPath());

// The arguments as given, every byte kept (see platform::decodeNativePath()):
// QCoreApplication::arguments() loses the bytes of a file name that is not
// valid UTF-8.
QStringList nativeArguments(int argc, const char *const *argv);

} // namespace cli
