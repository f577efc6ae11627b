// The program's arguments, NUL between them, through the option table.

#include "fuzzcheck.h"

#include "cli/batchcommand.h"

#include <QStringList>

// Splits the input at its NULs into arguments and checks what the parser promises for each action
// it can return. An empty input still gives one argument, an empty one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList arguments;
    for (const QByteArray &argument : fuzzBytes(data, size).split('\0'))
        arguments << QString::fromUtf8(argument);
    const cli::BatchCommand command = cli::parseBatchCommand(arguments);
    using Action = cli::BatchCommand::Action;
    switch (command.action) {
    case Action::Usage:
        FUZZ_CHECK(!command.error.isEmpty());
        command.error.toString();
        break;
    case Action::Convert:
        FUZZ_CHECK(!command.inputs.isEmpty());
        // Scale and block exclude each other but may both be absent; the range checks bound just a
        // value that is set.
        FUZZ_CHECK(!(command.scale && command.block));
        FUZZ_CHECK(!command.scale || (*command.scale >= 1 && *command.scale <= 100));
        FUZZ_CHECK(!command.block ||
                   (*command.block >= 1 && *command.block <= pipeline::MaxBlockSize));
        FUZZ_CHECK(!command.quality || (*command.quality >= 1 && *command.quality <= 100));
        // 0 jobs is a valid result here, unlike 0 for scale, block or quality.
        FUZZ_CHECK(command.jobs >= 0);
        break;
    case Action::Window:
    case Action::Help:
    case Action::Version:
        break;
    }
    return 0;
}
