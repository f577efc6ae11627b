#pragma once

#include "pipeline/preview.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <cstdlib>

// One preview request, waited for; the time until the picture is ready, in
// ms. A request that fails ends the benchmark: its figures would mean
// nothing.
inline double timeRequest(pipeline::Preview &preview, const pipeline::PreviewRequest &request)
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
