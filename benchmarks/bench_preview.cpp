// How soon the preview comes for a 12-megapixel photo: the first preview of
// a newly clicked picture (a reduced copy is made, then the effect runs on
// it), the preview after a slider step on the picture already selected (the
// effect alone), per effect, and how many previews a slider dragged one step
// every 30 ms for 3 s (over scales 11 to 30) shows a second, and how soon a
// 1:1 view of a part of it comes (each run another part, so each is cut from
// the photo anew). Medians over runs. With "cli" the
// effect runs in the command-line tool, as without the warm worker.
//
//   bench_preview [RUNS [PANE_WIDTH PANE_HEIGHT [cli]]]

#include "benchsupport.h"
#include "pipeline/preview.h"
#include "pipeline/previewregion.h"
#include "previewtiming.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// A slider moved one step every 30 ms for 3 s: previews shown a second.
double dragRate(pipeline::Preview &preview, pipeline::PreviewRequest request)
{
    int shown = 0;
    const auto counted =
        QObject::connect(&preview, &pipeline::Preview::ready, [&shown] { ++shown; });
    QEventLoop loop;
    QTimer step;
    int steps = 0;
    QElapsedTimer timer;
    timer.start();
    QObject::connect(&step, &QTimer::timeout, &loop, [&] {
        if (timer.elapsed() >= 3000)
            return loop.quit();
        // Back and forth over 11 to 30, about the scale the other figures use.
        ++steps;
        request.scale = 11 + (steps / 20 % 2 ? 19 - steps % 20 : steps % 20);
        preview.request(request);
    });
    step.start(30);
    loop.exec();
    QObject::disconnect(counted);
    // The last step is still computed; it is not counted.
    while (preview.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return shown / (double(timer.elapsed()) / 1000);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const bool commandLine = argc > 4 && QByteArrayView(argv[4]) == "cli";

    QTemporaryDir work;
    const QString tools = work.filePath(QStringLiteral("gmic"));
    const QString temp = work.filePath(QStringLiteral("private"));
    QDir().mkpath(tools);
    QDir().mkpath(temp);
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), pipeline::toolProgram(tools));
    if (!commandLine)
        QFile::link(QStringLiteral(WORKER_EXECUTABLE), tools + QStringLiteral("/gmic-worker"));
    // Different pictures, so no copy is reused between "first" runs.
    QStringList photos;
    for (int i = 0; i < runs; ++i) {
        photos << work.filePath(QStringLiteral("photo%1.jpg").arg(i));
        photoLike(4000, 3000, quint32(i + 1)).save(photos.last(), "jpeg", 92);
    }
    const QString small = work.filePath(QStringLiteral("small.png"));
    photoLike(60, 40).save(small);
    // The pane in device pixels: by default that of a maximised window.
    const QSize pane(argc > 3 ? std::atoi(argv[2]) : 600, argc > 3 ? std::atoi(argv[3]) : 450);

    pipeline::Preview preview;
    // The worker is started as the preview is switched on, long before the
    // user's first click: it is warm here too.
    preview.warmUp(tools);
    timeRequest(preview, {small, pipeline::Effect::Simple, 5, pane, tools, temp});
    for (const pipeline::Effect effect : {pipeline::Effect::Simple, pipeline::Effect::Quadtree}) {
        std::vector<double> first, step, drag, part;
        for (int i = 0; i < runs; ++i) {
            first.push_back(timeRequest(preview, {photos[i], effect, 20, pane, tools, temp}));
            step.push_back(timeRequest(preview, {photos[i], effect, 21, pane, tools, temp}));
            if (effect == pipeline::Effect::Simple)
                drag.push_back(dragRate(preview, {photos[i], effect, 20, pane, tools, temp}));
            // From the top left towards the bottom right of the photo.
            const QSize photo(4000, 3000);
            const QPoint centre(photo.width() * (i + 1) / (runs + 1),
                                photo.height() * (i + 1) / (runs + 1));
            part.push_back(timeRequest(preview, {photos[i], effect, 20, pane, tools, temp,
                                                 pipeline::regionAround(centre, pane, photo)}));
        }
        std::printf("%s (%s), 12-megapixel JPEG into a %dx%d pane, scale 20, median of %d runs\n"
                    "  first preview of a clicked picture: %.0f ms\n"
                    "  preview after a slider step:        %.0f ms\n",
                    effect == pipeline::Effect::Simple ? "Simple" : "Quadtree",
                    commandLine ? "command-line tool" : "warm worker", pane.width(), pane.height(),
                    runs, median(first), median(step));
        if (!drag.empty())
            std::printf("  previews shown a second while the slider is dragged: %.1f\n",
                        median(drag));
        std::printf("  1:1 view of a part the pane's size:  %.0f ms\n", median(part));
    }
    return 0;
}
