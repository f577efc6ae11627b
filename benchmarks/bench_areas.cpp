// What pixelating only two parts of a picture costs the preview: the step
// after a slider move (the reduced copy already made, the effect alone) on
// a pane-size copy of a 12-megapixel photo, with two areas about the size of
// faces and without, per effect. Medians over runs, the two taking turns.
//
//   bench_areas [RUNS [PANE_WIDTH PANE_HEIGHT]]

#include "benchsupport.h"
#include "pipeline/preview.h"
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const QSize pane(argc > 3 ? std::atoi(argv[2]) : 600, argc > 3 ? std::atoi(argv[3]) : 450);

    QTemporaryDir work;
    const QString tools = work.filePath(QStringLiteral("gmic"));
    const QString temp = work.filePath(QStringLiteral("private"));
    QDir().mkpath(tools);
    QDir().mkpath(temp);
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), pipeline::toolProgram(tools));
    QFile::link(QStringLiteral(WORKER_EXECUTABLE), tools + QStringLiteral("/gmic-worker"));
    const QString photo = work.filePath(QStringLiteral("photo.jpg"));
    photoLike(4000, 3000).save(photo, "jpeg", 92);
    const QList<QRect> faces{{800, 600, 900, 900}, {2400, 1200, 700, 800}};

    pipeline::Preview preview;
    preview.warmUp(tools);
    for (const pipeline::Effect effect : {pipeline::Effect::Simple, pipeline::Effect::Quadtree}) {
        pipeline::PreviewRequest request{photo, effect, 20, pane, tools, temp};
        timeRequest(preview, request); // makes the reduced copy
        std::vector<double> whole, areas;
        for (int i = 0; i < runs; ++i) {
            // Another scale each time, as a slider gives.
            request.scale = 20 + i % 2;
            inTurns(
                i,
                [&] {
                    request.areas = {};
                    whole.push_back(timeRequest(preview, request));
                },
                [&] {
                    request.areas = faces;
                    areas.push_back(timeRequest(preview, request));
                });
        }
        std::printf("%s, 12-megapixel JPEG into a %dx%d pane, scale 20/21, median of %d runs\n"
                    "  preview step, whole picture: %.1f ms\n"
                    "  preview step, two areas:     %.1f ms\n",
                    effect == pipeline::Effect::Simple ? "Simple" : "Quadtree", pane.width(),
                    pane.height(), runs, median(whole), median(areas));
    }
    return 0;
}
