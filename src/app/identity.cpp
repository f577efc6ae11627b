/*
 * Turns an executable's version block into company and product names, a version text and a title
 * joined from the names, with fallbacks when reading fails.
 */
#include "identity.h"

#include "about/versioninfo.h"
#include "about/versionresource.h"
#include "platform/oserror.h"

namespace app {

AppIdentity readAppIdentity(const QString &executable)
{
    AppIdentity identity;
    std::uint32_t versionMS = 0xFFFFFFFF;
    try {
        const about::VersionBlock block = about::loadVersionBlock(executable);
        // Taken before the strings, so a failure while reading those keeps the version already
        // found.
        versionMS = block.fileVersionMS().value_or(versionMS);
        const about::TEXEVersionData data = about::readVersionStrings(block);
        identity.AppCompanyName = data.CompanyName;
        identity.AppProductName = data.ProductName;
    } catch (const platform::OSError &) {
        // Without version information the program still runs, nameless.
    }
    // The high 16 bits are the major number, the low 16 the minor: 0x00020005 gives "2.5".
    identity.AppVersion = QStringLiteral("%1.%2").arg(versionMS >> 16).arg(versionMS & 0xFFFF);
    identity.AppTitle = identity.AppCompanyName + QStringLiteral(" - ") + identity.AppProductName;
    return identity;
}

} // namespace app
