// The command-line tool's peak memory when only regions of a photo are
// pixelated: one region over the whole picture, the same region 20 and 60
// times, 20 and 60 different ones (half the picture's size each, laid over
// one another step by step), and one over nearly all of it with another over
// its edge, beside the whole picture without regions, and what the batch's
// budget counts for each. Measured with /usr/bin/time
// on the commands the pipeline makes.
//
//   bench_regions [WIDTH HEIGHT [EFFECT]]     EFFECT: simple (default) or quadtree

#include "pipeline/batch.h"
#include "pipeline/toolcommand.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The tool's peak resident memory in MB for the command, -1 when it failed.
double peakMegabytes(const pipeline::ToolCommand &command)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("peak %M"),
                              QStringLiteral(GMIC_EXECUTABLE)} +
                      command.arguments);
    process.waitForFinished(-1);
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    if (process.exitCode() != 0 || !lines.last().startsWith("peak "))
        return -1;
    return lines.last().mid(5).toDouble() / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QSize size(argc > 2 ? std::atoi(argv[1]) : 4000, argc > 2 ? std::atoi(argv[2]) : 3000);
    const bool quadtree = argc > 3 && QByteArrayView(argv[3]) == "quadtree";
    const pipeline::Effect effect =
        quadtree ? pipeline::Effect::Quadtree : pipeline::Effect::Simple;

    QTemporaryDir work;
    const QString photo = work.filePath(QStringLiteral("photo.jpg"));
    const QString result = work.filePath(QStringLiteral("result.png"));
    photoLike(size.width(), size.height()).save(photo, "jpeg", 92);

    const QRect whole(QPoint(), size);
    const auto staggered = [&size](int count) {
        QList<QRect> areas;
        for (int i = 0; i < count; ++i)
            areas << QRect(size.width() / 2 * i / count, size.height() / 2 * i / count,
                           size.width() / 2, size.height() / 2);
        return areas;
    };
    const QList<std::pair<const char *, QList<QRect>>> cases{
        {"no region", {}},
        {"1 region, whole picture", {whole}},
        {"20 regions, whole picture", QList<QRect>(20, whole)},
        {"60 regions, whole picture", QList<QRect>(60, whole)},
        {"20 different regions", staggered(20)},
        {"60 different regions", staggered(60)},
        // The most the copy costs: drawn on beside the source while the
        // effect runs on a crop of nearly all of it.
        {"nearly all, then its edge",
         {whole.adjusted(0, 0, -size.width() / 100, 0),
          QRect(size.width() * 98 / 100, 0, size.width() / 50, size.height())}},
    };
    std::printf("%s, %dx%d JPEG, scale 5: the tool's peak memory; the batch's budget\n",
                quadtree ? "Quadtree" : "Simple", size.width(), size.height());
    for (const auto &[name, areas] : cases) {
        const pipeline::ToolCommand command =
            pipeline::makeToolCommand(effect, 5, photo, result, {.picture = size, .areas = areas});
        std::printf("  %-26s %7.0f MB  %7.0f MB\n", name, peakMegabytes(command),
                    double(pipeline::conversionMemory(size, areas)) / (1024 * 1024));
        std::fflush(stdout);
    }
    return 0;
}
