#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace identity {

class VersionBlock;

// The text entries of an executable's version information.
struct VersionStrings
{
    QString companyName;
    QString fileDescription;
    QString fileVersion;
    QString internalName;
    QString legalCopyright;
    QString legalTrademarks;
    QString originalFileName;
    QString productName;
    QString productVersion;
    QString comments;
    QString privateBuild;
    QString specialBuild;
};

// Loads the version block of an executable: throws platform::OSError when
// the file has none or it cannot be loaded.
VersionBlock loadVersionBlock(const QString &fileName);

// The twelve entries under the block's first translation; throws
// platform::OSError when the block has no translation table.
VersionStrings readVersionStrings(const VersionBlock &block);

// Both steps for the executable at `fileName`.
VersionStrings readVersionStrings(const QString &fileName);

} // namespace identity
