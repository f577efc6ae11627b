/*
 * Ties a child process's life to its owner's, from both sides.
 */
#include "ownedprocess.h"

#include <csignal>
#include <sys/prctl.h>

namespace platform {

OwnedProcess::OwnedProcess(QObject *parent) : QProcess(parent)
{
    setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

OwnedProcess::~OwnedProcess()
{
    // First, so that the kill below reaches no slots.
    disconnect();
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(1000);
    }
}

} // namespace platform
