// "Convert" and the command line ("--convert") against the ways a user
// would otherwise pixelate a folder of pictures, all in one run on the same
// files:
//   - 40 JPEGs of 800x600 to PNG, Simple at scale 10: the window's batch,
//     the command line, G'MIC started once per picture, one G'MIC process
//     converting all 40 in sequence, and ImageMagick's
//     "mogrify -sample 10% -sample 1000%";
//   - 10 JPEGs of 4000x3000, the same ways but mogrify;
//   - the resident memory of the command line's G'MIC workers over a batch
//     of 200 small pictures, sampled every 50 ms.
// While the window's batches run, a 50 ms timer on the window's thread
// measures how long the window ever goes without answering. Another build
// of the program given as TESSALOOM_BASELINE (its folder holding "gmic/")
// is timed on the command line beside this one.
//
//   bench_batch [rounds [memory]]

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
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

// Times several ways of pixelating the same pictures, then samples the memory of the worker
// processes during a long batch. Each way is a function that fills one shared output folder,
// checks that every picture came out, removes the folder and returns milliseconds, so the next way
// starts from nothing. The measuring function prepares an application folder, the pictures and a
// window, runs the ways in rotating order and prints medians relative to a single G'MIC process.
// The memory part reads the process table under /proc, so it needs Linux. All ways must use this
// one scale to stay comparable.
constexpr int Scale = 10;

// Declared as never returning, so callers need no value to hand back after a failed check.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_batch: %s\n", what);
    std::abort();
}

// Presses "Convert" and waits for the batch to end; milliseconds.
double timeBatch(app::MainWindow &form, const QString &out, qsizetype count, qint64 &longestGap)
{
    const MainWindowControls ui(&form);
    ui.destinationEdit->setText(out);
    QElapsedTimer timer;
    qint64 lastTick = 0;
    QTimer probe;
    probe.setInterval(50);
    // The last tick starts at zero with each batch, but the longest gap belongs to the caller and
    // keeps growing over all rounds.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, timer.elapsed() - lastTick);
        lastTick = timer.elapsed();
    });
    timer.start();
    probe.start();
    ui.convertButton->click();
    // The button's text marks the end of the batch: it must read something else by the time the
    // click returns, or the loop ends at once and the summary check fails. The probe's ticks keep
    // waking the wait.
    while (ui.convertButton->text() != QStringLiteral("Convert"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (ui.summaryText->text() != QStringLiteral("%1 converted").arg(count))
        fail("the window's batch did not convert every picture");
    // Done after the clock is read, so deleting the results costs the measured way nothing.
    QDir(out).removeRecursively();
    return elapsed;
}

// Used by both the timed runs and the memory run, which therefore convert with the same options.
QStringList commandLineArguments(const QStringList &inputs, const QString &out)
{
    return QStringList{QStringLiteral("--convert"), QStringLiteral("-q"),
                       QStringLiteral("--output"),  out,
                       QStringLiteral("--scale"),   QString::number(Scale)} +
           inputs;
}

// Runs the program on the command line; milliseconds.
double timeCommandLine(const QString &program, const QStringList &inputs, const QString &out)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, commandLineArguments(inputs, out));
    // The wait has no time limit and also reports false when the program could not be started.
    // Counting the files catches a run that exits with 0 but left a picture out.
    if (!process.waitForFinished(-1) || process.exitCode() != 0 ||
        QDir(out).entryList(QDir::Files).size() != inputs.size())
        fail("the command line did not convert every picture");
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QDir(out).removeRecursively();
    return elapsed;
}

// Times one process that handles all the pictures. The output folder is made before the clock
// starts, as neither G'MIC nor mogrify is asked to create it.
double timeProcess(const QString &program, const QStringList &arguments, const QString &out,
                   qsizetype count)
{
    QDir().mkpath(out);
    QElapsedTimer timer;
    timer.start();
    runToolDirectly(program, arguments, out);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (QDir(out).entryList(QDir::Files).size() != count)
        fail("a direct run did not convert every picture");
    QDir(out).removeRecursively();
    return elapsed;
}

// Starts a new process for each picture, so the start-up cost is paid as many times as there are
// pictures and is part of the result. Naming the outputs by position keeps them from overwriting
// each other.
double timeEachInItsOwnGmic(const QStringList &inputs, const QString &out)
{
    QDir().mkpath(out);
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const pipeline::ToolCommand command = pipeline::makeToolCommand(
            pipeline::Effect::Simple, Scale, inputs[i], out + QStringLiteral("/%1.png").arg(i));
        runToolDirectly(QStringLiteral(GMIC_EXECUTABLE), command.arguments, out);
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (QDir(out).entryList(QDir::Files).size() != inputs.size())
        fail("G'MIC did not convert every picture");
    QDir(out).removeRecursively();
    return elapsed;
}

// One G'MIC process that converts the pictures one after the other.
QStringList oneGmicForAll(const QStringList &inputs, const QString &out)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("-1")};
    // G'MIC applies a command to every image it holds, so "rm" has to drop each picture before the
    // next is loaded; otherwise later pictures would pixelate and save the earlier ones again.
    for (qsizetype i = 0; i < inputs.size(); ++i)
        arguments << inputs[i] << QStringLiteral("pixelize") << QString::number(Scale)
                  << QStringLiteral("-o") << out + QStringLiteral("/%1.png").arg(i)
                  << QStringLiteral("rm");
    return arguments;
}

// Shrinks and enlarges by sampling, which leaves square blocks. At scale 10 the factors are 10%
// and 1000%, so a width of 800 goes to 80 and back to 800. The division is a whole-number one: a
// scale of 30 would give 333% and end at 799. The path option sends the results to the output
// folder and leaves the inputs alone.
QStringList mogrify(const QStringList &inputs, const QString &out)
{
    const QString down = QString::number(Scale) + u'%';
    const QString up = QString::number(100 * 100 / Scale) + u'%';
    return QStringList{
               QStringLiteral("-path"),   out,  QStringLiteral("-format"), QStringLiteral("png"),
               QStringLiteral("-sample"), down, QStringLiteral("-sample"), up} +
           inputs;
}

// Returns the paths in the order written; the direct G'MIC runs number their outputs by this
// position.
QStringList makePictures(const QString &folder, int width, int height, int count)
{
    QStringList inputs;
    for (int i = 0; i < count; ++i) {
        inputs << folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!photoLike(width, height, quint32(i)).save(inputs.last(), "JPG", 90))
            fail("cannot write the pictures");
    }
    return inputs;
}

// An application folder holding the program and a link to G'MIC.
QString appFolder(const QString &work, const QString &name, const QString &programFile,
                  const QString &gmicFolder)
{
    const QString folder = work + u'/' + name;
    QDir().mkpath(folder);
    // Neither call replaces an existing file, so a name can be used only once within a work
    // folder.
    if (!QFile::link(gmicFolder, folder + QStringLiteral("/gmic")) ||
        !QFile::copy(programFile, folder + QStringLiteral("/tessaloom")))
        fail("cannot make an application folder");
    return folder + QStringLiteral("/tessaloom");
}

// Runs every way on one set of pictures and prints the table. The work folder must be fresh,
// because the application folders are created in it.
void measure(const QString &work, int width, int height, int count, int rounds, bool withMogrify)
{
    const QString builtGmic =
        QFileInfo(QStringLiteral(TESSALOOM_EXE)).absolutePath() + QStringLiteral("/gmic");
    const QString program =
        appFolder(work, QStringLiteral("app"), QStringLiteral(TESSALOOM_EXE), builtGmic);
    // Without the variable the baseline path stays empty, and that way is left out of the rounds.
    const QString baselineFile = qEnvironmentVariable("TESSALOOM_BASELINE");
    const QString baseline =
        baselineFile.isEmpty()
            ? QString()
            : appFolder(work, QStringLiteral("baseline"), baselineFile,
                        QFileInfo(baselineFile).absolutePath() + QStringLiteral("/gmic"));
    const QStringList inputs = makePictures(work, width, height, count);
    const QString out = work + QStringLiteral("/out");

    RecordingDialogs dialogs;
    RecordingShell shell;
    app::MainWindow form({QFileInfo(program).absolutePath(), QString(), dialogs, shell});
    dialogs.fileAnswers = {inputs};
    MainWindowControls(&form).addFilesButton->click();
    // The click only begins the adding; the batch may not be timed before every picture has its
    // row.
    while (MainWindowControls(&form).imageList->rowCount() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    MainWindowControls(&form).scaleSlider->setValue(Scale);

    // Keyed by the printed label. The lookups after the rounds must spell the labels exactly as
    // here, since a misspelt one would silently create an empty entry.
    std::map<QString, std::vector<double>> timings;
    qint64 longestGap = 0;
    for (int round = 0; round < rounds; ++round) {
        // The ways take turns at going first, so none gains from warm caches.
        std::vector<std::pair<QString, std::function<double()>>> ways{
            {QStringLiteral("Convert in the window"),
             [&] { return timeBatch(form, out, count, longestGap); }},
            {QStringLiteral("--convert"), [&] { return timeCommandLine(program, inputs, out); }},
            {QStringLiteral("G'MIC started for each picture"),
             [&] { return timeEachInItsOwnGmic(inputs, out); }},
            {QStringLiteral("one G'MIC process for all"),
             [&] {
                 return timeProcess(QStringLiteral(GMIC_EXECUTABLE), oneGmicForAll(inputs, out),
                                    out, count);
             }},
        };
        if (withMogrify)
            ways.push_back({QStringLiteral("mogrify -sample"), [&] {
                                return timeProcess(QStringLiteral("mogrify"), mogrify(inputs, out),
                                                   out, count);
                            }});
        if (!baseline.isEmpty())
            ways.push_back({QStringLiteral("--convert of TESSALOOM_BASELINE"),
                            [&] { return timeCommandLine(baseline, inputs, out); }});
        // Shifts the starting point by one each round: with five ways, round 1 runs 1, 2, 3, 4, 0.
        for (size_t i = 0; i < ways.size(); ++i) {
            const auto &[name, run] = ways[(i + size_t(round)) % ways.size()];
            timings[name].push_back(run());
        }
    }
    const double sequence = median(timings[QStringLiteral("one G'MIC process for all")]);
    std::printf("%d JPEGs of %dx%d to PNG, Simple at scale %d, median of %d rounds, %d cores\n",
                count, width, height, Scale, rounds, QThread::idealThreadCount());
    for (const auto &[name, values] : timings) {
        std::printf("  %-36s %8.0f ms   %.2f of one G'MIC process for all\n", qPrintable(name),
                    median(values), median(values) / sequence);
    }
    if (withMogrify) {
        const double magick = median(timings[QStringLiteral("mogrify -sample")]);
        std::printf("  window / mogrify %.2f, --convert / mogrify %.2f\n",
                    median(timings[QStringLiteral("Convert in the window")]) / magick,
                    median(timings[QStringLiteral("--convert")]) / magick);
    }
    // This is the maximum over all rounds at this picture size, unlike the medians above it.
    std::printf("  longest the window went without answering: %lld ms\n", longestGap);
    std::fflush(stdout);
}

// Resident memory of a process in kB, 0 once gone.
qint64 residentKb(qint64 pid)
{
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
    const qsizetype at = status.indexOf("VmRSS:");
    // A process that has ended shows no such line, so it adds nothing to the total.
    if (at < 0)
        return 0;
    // Skips the six characters of the label and takes the first word of what is left, so "VmRSS:
    // 1234 kB" gives 1234.
    return status.mid(at + 6, status.indexOf('\n', at) - at - 6)
        .trimmed()
        .split(' ')[0]
        .toLongLong();
}

// Lists the direct children of the given process that carry the worker's name, looking through
// /proc anew on each call because workers may come and go.
QList<qint64> workersOf(qint64 parent)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || !stat.contains("(gmic-worker)"))
            continue;
        // The name in brackets may itself hold spaces or brackets, so fields are counted from the
        // last closing one. In "77 (gmic-worker) S 4321" the rest splits into the state and then
        // the parent's id, 4321.
        if (stat.mid(close + 2).split(' ').value(1).toLongLong() == parent)
            found.append(entry.toLongLong());
    }
    return found;
}

// Converts the pictures in one command-line run and adds up the resident memory of its workers at
// intervals, so growth shows in the total and not per worker.
void measureWorkerMemory(const QString &work, int count)
{
    const QString builtGmic =
        QFileInfo(QStringLiteral(TESSALOOM_EXE)).absolutePath() + QStringLiteral("/gmic");
    const QString program =
        appFolder(work, QStringLiteral("app"), QStringLiteral(TESSALOOM_EXE), builtGmic);
    // Sizes vary, so a worker that kept a large picture's memory would show.
    QStringList inputs;
    for (int i = 0; i < count; ++i) {
        inputs << work + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        const int width = i % 10 == 0 ? 3000 : 800;
        if (!photoLike(width, width * 3 / 4, quint32(i)).save(inputs.last(), "JPG", 90))
            fail("cannot write the pictures");
    }
    QProcess process;
    process.start(program, commandLineArguments(inputs, work + QStringLiteral("/out")));
    std::vector<qint64> samples;
    qint64 first = 0;
    // The wait doubles as the sampling clock: it gives up after 50 ms while the program still
    // runs, and ends the loop as soon as it has finished.
    while (!process.waitForFinished(50)) {
        qint64 total = 0;
        for (qint64 pid : workersOf(process.processId()))
            total += residentKb(pid);
        // No worker is running yet, or all have gone; leaving these out makes the samples count
        // from the first worker seen.
        if (total == 0)
            continue;
        // Twenty samples of about 50 ms make the one second named in the output. A batch that ends
        // sooner leaves this figure at 0.
        if (first == 0 && samples.size() == 20) // past the first large pictures
            first = total;
        samples.push_back(total);
    }
    if (process.exitCode() != 0 || samples.empty())
        fail("the memory batch failed");
    const qint64 peak = *std::max_element(samples.begin(), samples.end());
    // A worker that kept what it freed would grow from one tenth to the next.
    const size_t tenth = std::max<size_t>(1, samples.size() / 10);
    std::printf("%d pictures on the command line (every tenth 3000x2250, the rest 800x600):\n"
                "  workers' resident memory, all together: %lld kB after 1 s, %lld kB at the "
                "end, %lld kB at most (%zu samples)\n  median of each tenth of the batch, kB:",
                count, first, samples.back(), peak, samples.size());
    for (size_t from = 0; from + tenth <= samples.size(); from += tenth)
        std::printf(" %.0f",
                    median(std::vector<double>(samples.begin() + qsizetype(from),
                                               samples.begin() + qsizetype(from + tenth))));
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    // "bench_batch N memory" measures the workers' memory alone.
    const bool memoryOnly = argc > 2 && qstrcmp(argv[2], "memory") == 0;
    if (!memoryOnly) {
        // Each measurement gets its own folder, as both create an "app" folder inside it, and
        // leaving the block deletes the pictures before the next set is written.
        QTemporaryDir work;
        measure(work.path(), 800, 600, 40, rounds, true);
    }
    if (!memoryOnly) {
        QTemporaryDir work;
        measure(work.path(), 4000, 3000, 10, rounds, false);
    }
    {
        QTemporaryDir work;
        measureWorkerMemory(work.path(), 200);
    }
    return 0;
}
