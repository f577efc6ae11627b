#pragma once

#include <QString>

namespace app {

// Who the program is, read once at start from its own version information.
struct AppIdentity
{
    QString AppCompanyName;
    QString AppProductName;
    QString AppVersion; // "major.minor" of the file version
    QString AppTitle;   // "<company> - <product>"
};

// Reads the identity of the executable at `executable`. A file without
// usable version information gives empty names and the version 65535.65535.
AppIdentity readAppIdentity(const QString &executable);

} // namespace app
