#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace about {

class VersionBlock;

// The text entries of an executable's version information.
struct TEXEVersionData
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// Loads the version block of an executable: throws platform::OSError when
// the file has none or it cannot be loaded.
VersionBlock loadVersionBlock(const QString &fileName);

// The twelve entries under the block's first translation; throws
// platform::OSError when the block has no translation table.
TEXEVersionData readVersionStrings(const VersionBlock &block);

// Both steps for the executable at `fileName`.
TEXEVersionData ReadEXEVersionData(const QString &fileName);

} // namespace about
