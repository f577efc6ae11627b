// Starts the preview's worker from the tool folder given and prints the
// worker's process id, then waits to be killed: shows whether the worker
// outlives a program that dies without a chance to end it.

#include "pipeline/toolworker.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    pipeline::ToolWorker worker(QString::fromLocal8Bit(argv[1]));
    worker.warmUp();
    std::printf("%lld\n", static_cast<long long>(worker.processId()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
