/*
 * Builds the Identity in two steps, the version number before the names, so a block that fails at
 * the names still gives its version.
 */
#include "identity.h"

#include "identity/versioninfo.h"
#include "identity/versionresource.h"
#include "platform/oserror.h"

namespace identity {

Identity readIdentity(const QString &executable)
{
    Identity identity;
    std::uint32_t versionMS = 0xFFFFFFFF;
    try {
        const VersionBlock block = loadVersionBlock(executable);
        versionMS = block.fileVersionMS().value_or(versionMS);
        const VersionStrings data = readVersionStrings(block);
        identity.companyName = data.companyName;
        identity.productName = data.productName;
    } catch (const platform::OSError &) {
        // Without version information the program still runs, nameless.
    }
    // The high word is the major number: 0x00020005 gives "2.5", and the default 0xFFFFFFFF gives
    // "65535.65535".
    identity.version = QStringLiteral("%1.%2").arg(versionMS >> 16).arg(versionMS & 0xFFFF);
    identity.title = identity.companyName + QStringLiteral(" - ") + identity.productName;
    return identity;
}

} // namespace identity
