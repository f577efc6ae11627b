// Compares one conversion through the program's pipeline with running the
// G'MIC tool directly on the same image with the same arguments, and
// prints the program's own overhead per image.
//
//   bench_conversion [runs-on-large-image] [runs-on-tiny-image]

#include "pipeline/conversion.h"

#include "benchsupport.h"
#include "testfiles.h"
#include "waitedruns.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

// Converts the same image by starting G'MIC directly and by calling the program's conversion
// function, and records wall and processor time for each run. The two lambdas in the measuring
// function take turns and fill separate vectors, whose medians become one set of figures. The
// report prints the differences and ratios, once for a large image and once for a tiny one.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// Medians in milliseconds: wall time first, then processor time, each for the direct run and the
// program.
struct Figures
{
    double direct;
    double program;
    double directCpu;
    double programCpu;
};

// Processor time used so far by this process and its finished children, in ms.
double cpuMilliseconds()
{
    double total = 0;
    // Children count only once they have ended and been waited for, so each run must have
    // collected its tool process before the second reading.
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

// Effect and scale are written out in both lambdas and must be changed together, or the two no
// longer do the same work.
Figures measure(const QString &input, const QString &workFolder, const QString &toolFolder,
                int runs)
{
    std::vector<double> direct, program, directCpu, programCpu;
    const QString tempFolder = workFolder + QStringLiteral("/private");
    QDir().mkpath(tempFolder);
    const auto runDirect = [&] {
        const QString directOut = workFolder + QStringLiteral("/direct.png");
        // Removed first, so that finding the file afterwards proves this run wrote it.
        QFile::remove(directOut);
        const pipeline::ToolCommand command =
            pipeline::makeToolCommand(pipeline::Effect::Simple, 5, input, directOut);
        // Read before the timer starts and again after it is read, which keeps these calls out of
        // the wall time.
        const double cpu = cpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        runToolDirectly(QStringLiteral(GMIC_EXECUTABLE), command.arguments, toolFolder);
        direct.push_back(double(timer.nsecsElapsed()) / 1e6);
        directCpu.push_back(cpuMilliseconds() - cpu);
        if (!QFile::exists(directOut))
            fail(QStringLiteral("the direct run produced nothing"));
    };
    const auto runProgram = [&] {
        const QString output = workFolder + QStringLiteral("/out.png");
        QFile::remove(output);
        pipeline::CommandLog log;
        const double cpu = cpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        const bool stored = convertImage(
            {input, output, pipeline::Effect::Simple, 5, toolFolder, tempFolder, {}}, log);
        program.push_back(double(timer.nsecsElapsed()) / 1e6);
        programCpu.push_back(cpuMilliseconds() - cpu);
        if (!stored)
            fail(log.text());
    };
    for (int i = 0; i < runs; ++i)
        inTurns(i, runDirect, runProgram);
    return {median(direct), median(program), median(directCpu), median(programCpu)};
}

// Overhead is program minus direct: 200 ms against 210 ms prints +10.0 and a ratio of 1.0500.
void report(const char *name, const Figures &f)
{
    std::printf(
        "%s\n  wall time: direct %9.1f ms   program %9.1f ms   overhead %+7.1f ms   "
        "ratio %.4f\n  CPU time:  direct %9.1f ms   program %9.1f ms   overhead %+7.1f ms   "
        "ratio %.4f\n",
        name, f.direct, f.program, f.program - f.direct, f.program / f.direct, f.directCpu,
        f.programCpu, f.programCpu - f.directCpu, f.programCpu / f.directCpu);
    // Shows the large image's figures before the next runs begin, even when the output goes to a
    // pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int largeRuns = argc > 1 ? std::atoi(argv[1]) : 5;
    const int tinyRuns = argc > 2 ? std::atoi(argv[2]) : 30;

    QTemporaryDir work;
    const QString toolFolder = work.filePath(QStringLiteral("gmic"));
    QDir().mkpath(toolFolder);
    // Puts the G'MIC of the direct runs where the pipeline looks for its tool, so both sides run
    // the same executable.
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), pipeline::toolProgram(toolFolder));

    const QString large = work.filePath(QStringLiteral("large.png"));
    const QString tiny = work.filePath(QStringLiteral("tiny.png"));
    photoLike(4000, 3000).save(large);
    // With so few pixels, nearly all the time is start-up and other fixed cost, which is where the
    // program's overhead shows most clearly.
    photoLike(32, 24).save(tiny);

    std::printf("median of %d runs (12 MP) and %d runs (32x24), Simple effect at scale 5\n",
                largeRuns, tinyRuns);
    report("12-megapixel photo-like", measure(large, work.path(), toolFolder, largeRuns));
    report("tiny 32x24", measure(tiny, work.path(), toolFolder, tinyRuns));
    return 0;
}
