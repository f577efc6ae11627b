#pragma once

#include <QString>

namespace platform {

// True when a new file can be created in the folder. Probes with "chk.tmp",
// so a file of that name already lying there makes the folder count as not
// writable.
bool isFolderWritable(const QString &folder);

// The user's Desktop folder.
QString desktopFolder();

// The per-user folder for configuration that roams with the user.
QString userConfigFolder();

// The folder that holds the running executable.
QString applicationFolder();

} // namespace platform
