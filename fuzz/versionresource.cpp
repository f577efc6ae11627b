// The version block the program reads from its own executable at start-up.

#include "fuzzcheck.h"

#include "identity/versioninfo.h"
#include "identity/versionresource.h"
#include "platform/oserror.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<identity::VersionBlock> block =
        identity::VersionBlock::fromBytes(fuzzBytes(data, size));
    if (!block)
        return 0;
    FUZZ_CHECK(block->bytes().size() <= qsizetype(size));
    block->fileVersionMS();
    block->query(u"\\VarFileInfo\\Translation");
    block->queryText(u"\\StringFileInfo\\040904E4\\ProductName");
    try {
        identity::readVersionStrings(*block);
    } catch (const platform::OSError &) {
        // No translation to look the strings up by.
    }
    return 0;
}
