// How soon a 1:1 view of a part of a 12-megapixel photo comes: from the
// request for a region (as a click, a drag or the "1:1" button makes it)
// to its picture, the part cut from the photo at full size and the effect
// run on it in the warm worker. Each request is for another part of the
// photo, so each cuts anew. Medians over runs, per effect.
//
//   bench_preview_region [RUNS [PANE_WIDTH PANE_HEIGHT]]

#include "benchsupport.h"
#include "pipeline/preview.h"
#include "pipeline/previewregion.h"
#include "previewtiming.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;

    QTemporaryDir work;
    const QString tools = work.filePath(QStringLiteral("gmic"));
    const QString temp = work.filePath(QStringLiteral("private"));
    QDir().mkpath(tools);
    QDir().mkpath(temp);
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), pipeline::toolProgram(tools));
    QFile::link(QStringLiteral(WORKER_EXECUTABLE), tools + QStringLiteral("/gmic-worker"));
    const QSize size(4000, 3000);
    const QString photo = work.filePath(QStringLiteral("photo.jpg"));
    photoLike(size.width(), size.height()).save(photo, "jpeg", 92);
    // The pane in device pixels: by default that of a maximised window.
    const QSize pane(argc > 3 ? std::atoi(argv[2]) : 600, argc > 3 ? std::atoi(argv[3]) : 450);

    pipeline::Preview preview;
    preview.warmUp(tools);
    // The whole photo first, as the pane shows it before the user asks for
    // a part.
    timeRequest(preview, {photo, pipeline::Effect::Simple, 20, pane, tools, temp});
    for (const pipeline::Effect effect : {pipeline::Effect::Simple, pipeline::Effect::Quadtree}) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            // Spread over the photo, from the top left to the bottom right.
            const QPoint centre(size.width() * (i + 1) / (runs + 1),
                                size.height() * (i + 1) / (runs + 1));
            const QRect region = pipeline::regionAround(centre, pane, size);
            times.push_back(timeRequest(preview, {photo, effect, 20, pane, tools, temp, region}));
        }
        std::printf("%s, 1:1 view of a %dx%d part of a 12-megapixel JPEG, scale 20, median of "
                    "%d runs: %.0f ms\n",
                    effect == pipeline::Effect::Simple ? "Simple" : "Quadtree", pane.width(),
                    pane.height(), runs, median(times));
    }
    return 0;
}
