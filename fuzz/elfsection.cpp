// An executable's section table, read to find the version block: the
// program reads its own file, which anything may have replaced.

#include "fuzzcheck.h"

#include "identity/identity.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString inputFile()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("program"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString fileName = inputFile();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(fuzzBytes(data, size));
    file.close();
    // Whatever the file holds, the program starts, nameless at worst.
    identity::readIdentity(fileName);
    return 0;
}
