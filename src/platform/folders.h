#pragma once

#include <QString>

namespace platform {

// True when a new file can be created in the folder. Probes with "chk.tmp",
// so a file of that name already lying there makes the folder count as not
// writable. A folder where the program was installed (it holds the file
// "installed") never counts as writable, and is not probed, even for a user
// who could write there: it belongs to the system's package manager.
bool isFolderWritable(const QString &folder);

// The user's Desktop folder.
QString desktopFolder();

// The per-user folder for configuration that roams with the user.
QString userConfigFolder();

// The folder that holds the running executable, with links followed: started
// through <prefix>/bin/tessaloom, it is the folder the link leads to.
QString applicationFolder();

} // namespace platform
