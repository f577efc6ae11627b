#include "program.h"

#include "app/windowprogram.h"
#include "cli/batchcommand.h"
#include "cli/commandline.h"
#include "cli/consolebatch.h"

namespace app {

int runProgram(int &argc, char **argv, const ProgramSetup &setup)
{
    // Any option is the command line's, which runs without a window and
    // needs no display; files and folders alone open the window.
    const cli::BatchCommand command =
        cli::parseBatchCommand(cli::nativeArguments(argc, argv).mid(1));
    if (command.action != cli::BatchCommand::Action::Window)
        return cli::runBatchCommand(command, argc, argv);
    return runWindow(argc, argv, setup);
}

} // namespace app
