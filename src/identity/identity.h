#pragma once

#include <QString>

namespace identity {

// Who the program is, read once at start from its own version information.
struct Identity
{
    QString companyName;
    QString productName;
    QString version; // "major.minor" of the file version
    QString title;   // "<company> - <product>"
};

// Reads the identity of the executable at `executable`. A file without
// usable version information gives empty names and the version 65535.65535.
Identity readIdentity(const QString &executable);

} // namespace identity
