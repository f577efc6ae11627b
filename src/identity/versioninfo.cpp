/*
 * Gets from a file name to the text entries in two stages: the section's bytes are parsed into a
 * VersionBlock, then the block's first translation selects the string table in which each entry is
 * looked up. A failure of either stage leaves as platform::OSError, while a single missing entry
 * only leaves its field empty.
 */
#include "versioninfo.h"

#include "elfsection.h"
#include "platform/oserror.h"
#include "versionresource.h"

#include <QtEndian>

#include <cerrno>

namespace identity {

VersionBlock loadVersionBlock(const QString &fileName)
{
    const std::optional<QByteArray> section = readElfSection(fileName, VersionSectionName);
    // A missing section and an empty one are reported alike; EBADMSG below is kept for bytes that
    // do not parse.
    if (!section || section->isEmpty())
        throw platform::OSError(ENODATA);
    std::optional<VersionBlock> block = VersionBlock::fromBytes(*section);
    if (!block)
        throw platform::OSError(EBADMSG);
    return *std::move(block);
}

VersionStrings readVersionStrings(const VersionBlock &block)
{
    const std::optional<QByteArrayView> translation = block.query(u"\\VarFileInfo\\Translation\\");
    // Four bytes hold one translation, the language and then the code page; further pairs are not
    // looked at.
    if (!translation || translation->size() < 4)
        throw platform::OSError(ENODATA);
    const auto language = qFromLittleEndian<std::uint16_t>(translation->data());
    const auto codePage = qFromLittleEndian<std::uint16_t>(translation->data() + 2);
    // Language 0x0409 and code page 0x04E4 give "\StringFileInfo\040904e4"; the lower-case digits
    // still match, as query() ignores case.
    const QString prefix = QStringLiteral("\\StringFileInfo\\%1%2")
                               .arg(language, 4, 16, QLatin1Char('0'))
                               .arg(codePage, 4, 16, QLatin1Char('0'));

    VersionStrings data;
    const std::pair<QString *, const char16_t *> fields[] = {
        {&data.companyName, u"\\CompanyName"},
        {&data.fileDescription, u"\\FileDescription"},
        {&data.fileVersion, u"\\FileVersion"},
        {&data.internalName, u"\\InternalName"},
        {&data.legalCopyright, u"\\LegalCopyright"},
        {&data.legalTrademarks, u"\\LegalTrademarks"},
        {&data.originalFileName, u"\\OriginalFileName"},
        {&data.productName, u"\\ProductName"},
        {&data.productVersion, u"\\ProductVersion"},
        {&data.comments, u"\\Comments"},
        {&data.privateBuild, u"\\PrivateBuild"},
        {&data.specialBuild, u"\\SpecialBuild"},
    };
    for (const auto &[field, entry] : fields) {
        if (std::optional<QString> text = block.queryText(prefix + QString::fromUtf16(entry)))
            *field = *std::move(text);
    }
    return data;
}

VersionStrings readVersionStrings(const QString &fileName)
{
    return readVersionStrings(loadVersionBlock(fileName));
}

} // namespace identity
