// How soon the preview comes for a 12-megapixel photo: the first preview of
// a newly clicked picture (a reduced copy is made, then the tool runs on it)
// and the preview after a slider step on the picture already selected (the
// tool alone), per effect. Median over runs.
//
//   bench_preview [RUNS]

#include "benchsupport.h"
#include "pipeline/preview.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// One request, waited for; the time until the picture is ready, in ms.
double timeRequest(pipeline::Preview &preview, const pipeline::PreviewRequest &request)
{
    QEventLoop loop;
    bool shown = false;
    const auto ok = QObject::connect(&preview, &pipeline::Preview::ready, &loop, [&] {
        shown = true;
        loop.quit();
    });
    const auto bad =
        QObject::connect(&preview, &pipeline::Preview::failed, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    preview.request(request);
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(ok);
    QObject::disconnect(bad);
    if (!shown)
        std::abort();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;

    QTemporaryDir work;
    const QString tools = work.filePath(QStringLiteral("gmic"));
    const QString temp = work.filePath(QStringLiteral("private"));
    QDir().mkpath(tools);
    QDir().mkpath(temp);
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), pipeline::toolProgram(tools));
    // Different pictures, so no copy is reused between "first" runs.
    QStringList photos;
    for (int i = 0; i < runs; ++i) {
        photos << work.filePath(QStringLiteral("photo%1.jpg").arg(i));
        photoLike(4000, 3000, quint32(i + 1)).save(photos.last(), "jpeg", 92);
    }
    const QSize pane(600, 450); // a preview pane of a maximised window

    for (const pipeline::Effect effect : {pipeline::Effect::Simple, pipeline::Effect::Quadtree}) {
        std::vector<double> first, step;
        for (int i = 0; i < runs; ++i) {
            pipeline::Preview preview;
            first.push_back(timeRequest(preview, {photos[i], effect, 5, pane, tools, temp}));
            step.push_back(timeRequest(preview, {photos[i], effect, 6, pane, tools, temp}));
        }
        std::printf("%s, 12-megapixel JPEG into a %dx%d pane, median of %d runs\n"
                    "  first preview of a clicked picture: %.0f ms\n"
                    "  preview after a slider step:        %.0f ms\n",
                    effect == pipeline::Effect::Simple ? "Simple" : "Quadtree", pane.width(),
                    pane.height(), runs, median(first), median(step));
    }
    return 0;
}
