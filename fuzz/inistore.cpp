// settings.ini and the update store as a user or another program left them.

#include "fuzzcheck.h"

#include "platform/inistore.h"
#include "platform/oserror.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    // Every value as the integer it may be.
    for (const QByteArray &line : bytes.split('\n'))
        platform::parseIniInteger(QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    try {
        platform::IniStore store(QStringLiteral("fuzz.ini"), bytes);
        store.readString(QStringLiteral("Settings"), QStringLiteral("Format"), QString());
        store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5);
        // What the store writes, it reads back as it was.
        const QByteArray written = store.serialize();
        const platform::IniStore reread(QStringLiteral("fuzz.ini"), written);
        FUZZ_CHECK(reread.serialize() == written);
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 7);
        const platform::IniStore changed(QStringLiteral("fuzz.ini"), store.serialize());
        FUZZ_CHECK(changed.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 0) ==
                   7);
    } catch (const platform::OSError &) {
        // Not UTF-8: refused, as the program refuses the file.
    }
    return 0;
}
