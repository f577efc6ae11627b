// How long finding the faces of a 12-megapixel photo takes, decoding
// included: a photo of three faces enlarged to 4000x3000 and saved as a
// JPEG, searched as the window's search does it (the cascades already
// loaded by a first run). Medians over runs of the time taken and of the
// processor time spent, which a machine busy with other work leaves
// nearly as it is.
//
//   bench_faces [RUNS]

#include "benchsupport.h"
#include "faces/facefinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    const QString photo = QStringLiteral("/usr/share/kphotoalbum/demo/qt-logo.jpg");
    const QImage small(photo);
    if (small.isNull()) {
        std::fprintf(stderr, "%s is missing: scripts/install-deps.sh --test installs it\n",
                     qPrintable(photo));
        return 1;
    }
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("large.jpg"));
    if (!small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             .save(large, "JPEG", 90))
        return 1;

    auto search = [&large] {
        const auto faces = faces::findFaces(large);
        if (!std::holds_alternative<QList<QRect>>(faces))
            std::abort();
        return std::get<QList<QRect>>(faces).size();
    };
    const qsizetype found = search();
    std::vector<double> times;
    std::vector<double> processorTimes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const std::clock_t processorStart = std::clock();
        timer.start();
        search();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        processorTimes.push_back(double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC);
    }
    std::printf("findFaces, 4000x3000 JPEG: %.0f ms, processor time %.0f ms (medians of %d), "
                "%lld regions\n",
                median(times), median(processorTimes), runs, static_cast<long long>(found));
    return 0;
}
