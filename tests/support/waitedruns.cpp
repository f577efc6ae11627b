/*
 * Turns the asynchronous runs into blocking calls: each function ties the finished signal to a
 * local event loop before it starts the run, and reads the outcome once the loop has ended.
 */
#include "waitedruns.h"

#include <QEventLoop>

bool runCaptured(const QString &program, const pipeline::ToolCommand &command,
                 const QString &workingFolder, pipeline::CommandLog &log)
{
    pipeline::CapturedRun run(log);
    QEventLoop loop;
    QObject::connect(&run, &pipeline::CapturedRun::finished, &loop, &QEventLoop::quit);
    run.start(program, command, workingFolder);
    // A run that is already over has sent its signal, and nothing would be left to end the loop.
    if (run.isRunning())
        loop.exec();
    return run.succeeded();
}

bool convertImage(const pipeline::ConversionJob &job, pipeline::CommandLog &log,
                  pipeline::ConversionResult *result)
{
    pipeline::Conversion conversion;
    pipeline::ConversionResult outcome;
    QEventLoop loop;
    QObject::connect(&conversion, &pipeline::Conversion::finished, &loop,
                     [&](const pipeline::ConversionResult &finished) {
                         outcome = finished;
                         loop.quit();
                     });
    conversion.start(job);
    loop.exec();
    log = conversion.log();
    if (result)
        *result = outcome;
    return outcome.stored;
}
