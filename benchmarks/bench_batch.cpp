// "Convert" on batches of photo-like JPEGs against running G'MIC directly on
// each, one after the other, with the same arguments: 20 HD pictures and 10
// of 12 megapixels. The batch runs as settings.ini leaves it (several at
// once) and with "Parallel=1" (one after the other, which shows what the
// program adds to each run). While the batches run, a 50 ms timer on the
// window's thread measures how long the window ever goes without answering.
// The same pictures also go through the program's command line
// ("--convert"), with its automatic number at once and with "--jobs 1".
//
//   bench_batch [rounds]

#include "mainwindowfixture.h"
#include "pipeline/toolcommand.h"

#include "benchsupport.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Timings
{
    std::vector<double> direct, batch, oneAtATime, command, commandOneAtATime;
    qint64 longestGap = 0; // between two ticks of a 50 ms timer, over every batch
};

// Presses "Convert" and waits for the batch to end; milliseconds.
double timeBatch(app::MainWindow &form, const QString &out, qsizetype count, qint64 &longestGap)
{
    const MainWindowControls ui(&form);
    ui.destinationEdit->setText(out);
    QElapsedTimer timer;
    qint64 lastTick = 0;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, timer.elapsed() - lastTick);
        lastTick = timer.elapsed();
    });
    timer.start();
    probe.start();
    ui.convertButton->click();
    while (ui.convertButton->text() != QStringLiteral("Convert"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (ui.summaryText->text() != QStringLiteral("%1 converted").arg(count))
        std::abort();
    return elapsed;
}

// Runs the program's copy in `folder` on the command line; milliseconds.
double timeCommandLine(const QString &program, const QStringList &inputs, const QString &out,
                       const QString &jobs)
{
    QProcess process;
    QStringList arguments{QStringLiteral("--convert"), QStringLiteral("-q"),
                          QStringLiteral("--output"), out};
    if (!jobs.isEmpty())
        arguments << QStringLiteral("--jobs") << jobs;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments + inputs);
    if (!process.waitForFinished(-1) || process.exitCode() != 0 ||
        QDir(out).entryList(QDir::Files).size() != inputs.size())
        std::abort();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QDir(out).removeRecursively();
    return elapsed;
}

void measure(const QString &work, int width, int height, int count, int rounds)
{
    const QString appFolder = work + QStringLiteral("/app");
    const QString oneFolder = work + QStringLiteral("/one");
    for (const QString &folder : {appFolder, oneFolder}) {
        QDir().mkpath(folder + QStringLiteral("/gmic"));
        QFile::link(QStringLiteral(GMIC_EXECUTABLE), folder + QStringLiteral("/gmic/gmic"));
    }
    const QString program = appFolder + QStringLiteral("/tessaloom");
    if (!QFile::copy(QStringLiteral(TESSALOOM_EXE), program))
        std::abort();
    QFile ini(oneFolder + QStringLiteral("/settings.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\r\nParallel=1\r\n") < 0)
        std::abort();
    ini.close();

    QStringList inputs;
    for (int i = 0; i < count; ++i) {
        inputs << work + QStringLiteral("/photo%1.jpg").arg(i);
        if (!photoLike(width, height, quint32(i)).save(inputs.last(), "JPG", 90))
            std::abort();
    }

    RecordingDialogs dialogs;
    RecordingShell shell;
    app::MainWindow parallel({appFolder, QString(), dialogs, shell});
    app::MainWindow single({oneFolder, QString(), dialogs, shell});
    for (app::MainWindow *form : {&parallel, &single}) {
        dialogs.fileAnswers = {inputs};
        MainWindowControls(form).addFilesButton->click();
        while (MainWindowControls(form).imageList->rowCount() < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    Timings timings;
    for (int round = 0; round < rounds; ++round) {
        const QString directOut = work + QStringLiteral("/direct");
        const QString batchOut = work + QStringLiteral("/batch");
        QDir().mkpath(directOut);
        const auto runDirect = [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < count; ++i) {
                const pipeline::ToolCommand command =
                    pipeline::makeToolCommand(pipeline::Effect::Simple, 5, inputs[i],
                                              directOut + QStringLiteral("/photo%1.png").arg(i));
                runToolDirectly(QStringLiteral(GMIC_EXECUTABLE), command.arguments,
                                appFolder + QStringLiteral("/gmic"));
            }
            timings.direct.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        const auto runBatches = [&] {
            timings.batch.push_back(timeBatch(parallel, batchOut, count, timings.longestGap));
            QDir(batchOut).removeRecursively();
            timings.oneAtATime.push_back(timeBatch(single, batchOut, count, timings.longestGap));
            QDir(batchOut).removeRecursively();
            timings.command.push_back(timeCommandLine(program, inputs, batchOut, {}));
            timings.commandOneAtATime.push_back(
                timeCommandLine(program, inputs, batchOut, QStringLiteral("1")));
        };
        inTurns(round, runDirect, runBatches);
        if (QDir(directOut).entryList(QDir::Files).size() != count)
            std::abort();
        QDir(directOut).removeRecursively();
    }
    const double d = median(timings.direct);
    const double b = median(timings.batch);
    const double o = median(timings.oneAtATime);
    const double c = median(timings.command);
    const double c1 = median(timings.commandOneAtATime);
    std::printf("%d JPEGs of %dx%d, Simple at scale 5, median of %d rounds, %d cores\n"
                "  G'MIC run directly on each:  %7.0f ms\n"
                "  Convert, several at once:    %7.0f ms   %.2f times as fast\n"
                "  Convert, one after the other:%7.0f ms   ratio to direct %.4f\n"
                "  Command line, automatic:     %7.0f ms   ratio to Convert %.4f\n"
                "  Command line, --jobs 1:      %7.0f ms   ratio to direct %.4f\n"
                "  longest the window went without answering: %lld ms\n",
                count, width, height, rounds, QThread::idealThreadCount(), d, b, d / b, o, o / d, c,
                c / b, c1, c1 / d, timings.longestGap);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    {
        QTemporaryDir work;
        measure(work.path(), 1920, 1080, 20, rounds);
    }
    {
        QTemporaryDir work;
        measure(work.path(), 4000, 3000, 10, rounds);
    }
    return 0;
}
