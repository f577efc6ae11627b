// --region's value: four numbers, in pixels or percent.

#include "fuzzcheck.h"

#include "cli/batchcommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString value = QString::fromUtf8(fuzzBytes(data, size));
    // Just the region's value varies, the other arguments being fixed, so the parse must end in a
    // usage error or a conversion with exactly one region.
    const cli::BatchCommand command = cli::parseBatchCommand(
        {QStringLiteral("--convert"), QStringLiteral("--region"), value, QStringLiteral("a.png")});
    if (command.action == cli::BatchCommand::Action::Usage) {
        FUZZ_CHECK(!command.error.toString().isEmpty());
        return 0;
    }
    FUZZ_CHECK(command.action == cli::BatchCommand::Action::Convert);
    FUZZ_CHECK(command.regions.size() == 1);
    const cli::Region &region = command.regions.constFirst();
    for (const QSize picture : {QSize(1, 1), QSize(640, 480), QSize(30000, 20000)}) {
        const QRect onPicture = region.onPicture(picture);
        FUZZ_CHECK(onPicture.width() > 0 && onPicture.height() > 0);
        FUZZ_CHECK(onPicture.x() >= 0 && onPicture.y() >= 0);
        // A region in percent must touch a picture of whatever size. One in pixels is held to no
        // such rule, since it may begin at 700 on a picture 640 wide.
        if (region.percent)
            FUZZ_CHECK(onPicture.intersects(QRect(QPoint(0, 0), picture)));
    }
    return 0;
}
