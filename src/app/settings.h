#pragma once

#include "platform/inistore.h"

#include <QString>

#include <memory>

namespace app {

inline constexpr char SettingsSection[] = "Settings";

// The folder of settings.ini, ending in "/": the application folder when a
// file can be created there, else the user's configuration folder below
// "<company>/<product>/".
QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName);

// Opens the store on "<folder>settings.ini". A file that cannot be read or
// decoded is deleted and the store starts empty.
std::unique_ptr<platform::IniStore> openSettingsStore(const QString &settingsFolder);

} // namespace app
