// One frame of the About window's rain: the step, painting the changed
// cells off-screen and the area to repaint. Measured with the full pool of
// 5000 drops and, for comparison, at the About window's own size.
// Prints the median over many frames.
#include "about/letterrain.h"
#include "about/raincanvas.h"
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace {

void measure(const char *label, QSize area)
{
    about::LetterRain rain(area, QStringLiteral("kel"), 1);
    about::RainCanvas canvas(area, 1.0, rain.letters());
    std::vector<about::RainCell> cells;

    // Warm up: every letter and brightness drawn once, as in a running window.
    for (int frame = 0; frame < 100; ++frame) {
        rain.step(cells);
        canvas.paint(cells);
    }

    constexpr int Frames = 400;
    std::vector<double> milliseconds;
    qsizetype rectangles = 0;
    for (int frame = 0; frame < Frames; ++frame) {
        QElapsedTimer timer;
        timer.start();
        rain.step(cells);
        const QRegion changed = canvas.paint(cells);
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        rectangles += changed.rectCount();
    }
    std::printf("%s: %zu drops, %dx%d, median %.3f ms per frame over %d frames "
                "(%lld rectangles to repaint per frame)\n",
                label, rain.drops().size(), area.width(), area.height(), median(milliseconds),
                Frames, static_cast<long long>(rectangles / Frames));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // 2500 columns give exactly the 5000-drop pool, two per column.
    measure("full pool", QSize(2500 * about::LetterRain::CellWidth, 374));
    measure("About window", QSize(446, 374));
    return 0;
}
