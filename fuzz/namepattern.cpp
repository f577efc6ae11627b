// The pattern results are named after (--name, or the Output Names dialog
// and settings.ini).

#include "fuzzcheck.h"

#include "pipeline/outputnames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString pattern = QString::fromUtf8(fuzzBytes(data, size));
    const QString problem = pipeline::OutputNames::problem(pattern);
    const pipeline::NameFields fields{.name = QStringLiteral("photo"),
                                      .effect = pipeline::Effect::Quadtree,
                                      .scale = 12,
                                      .number = 345};
    const pipeline::ResultName name =
        pipeline::OutputNames::fileName(pattern, fields, QStringLiteral("png"));
    FUZZ_CHECK(name.fileName.isEmpty() != name.problem.isEmpty());
    if (!problem.isEmpty())
        FUZZ_CHECK(name.fileName.isEmpty());
    if (name.fileName.isEmpty())
        return 0;
    // A result never leaves the destination, nor names a folder.
    FUZZ_CHECK(!name.fileName.contains(QLatin1Char('/')));
    FUZZ_CHECK(!name.fileName.contains(QLatin1Char('\\')));
    FUZZ_CHECK(!name.fileName.contains(QChar(0)));
    FUZZ_CHECK(name.fileName != QLatin1String(".") && name.fileName != QLatin1String(".."));
    FUZZ_CHECK(name.fileName.endsWith(QLatin1String(".png")));
    return 0;
}
