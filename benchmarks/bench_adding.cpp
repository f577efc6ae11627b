// Adding a folder of 12-megapixel JPEGs through the window, against
// decoding them one after the other: the checks run on one worker thread
// per core while the window answers. Reports the ratio and the longest
// pause of the event loop meanwhile.
//
//   bench_adding [COUNT] [ROUNDS]

#include "app/mainwindow.h"
#include "benchsupport.h"
#include "mainwindowfixture.h"
#include "recordingseams.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

// Builds a folder of identical photos and a window with recorded dialogs, then lets two lambdas
// take turns at it in each round. One decodes the files in sequence; the other clears the list,
// clicks Add Folder and runs the event loop until every row is there. Each appends its time to a
// vector of its own, and the second also notes the longest gap between ticks of a probe timer.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/photo000.jpg");
    // Only one picture is generated and encoded; the others are copies, which spares encoding 12
    // megapixels for each file and makes every decode cost the same.
    photoLike(4000, 3000).save(first, "jpeg", 92);
    for (int i = 1; i < count; ++i)
        QFile::copy(first, folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));

    RecordingDialogs dialogs;
    RecordingShell shell;
    const QString appFolder = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder);
    app::MainWindow window({appFolder, QString(), dialogs, shell});
    const MainWindowControls ui(&window);

    std::vector<double> sequential, added, pauses;
    for (int round = 0; round < rounds; ++round) {
        const auto decodeAll = [&] {
            QElapsedTimer timer;
            timer.start();
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                QImageReader reader(folder + u'/' + name);
                if (reader.read().isNull())
                    std::abort();
            }
            sequential.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        const auto addFolder = [&] {
            ui.actionClear->trigger();
            dialogs.folderAnswers = {{folder}};
            QElapsedTimer timer;
            qint64 last = 0;
            qint64 longest = 0;
            QTimer probe;
            probe.setInterval(50);
            // A tick that comes late shows how long the thread was busy: one arriving 250 ms after
            // the last raises the longest gap to 250, while an idle loop stays near 50.
            QObject::connect(&probe, &QTimer::timeout, [&] {
                longest = qMax(longest, timer.elapsed() - last);
                last = timer.elapsed();
            });
            timer.start();
            probe.start();
            ui.addFolderButton->click();
            // Rows arrive while events are handled, so the loop has to keep running them. Waiting
            // for events burns no processor time, and the probe wakes it about every 50 ms to look
            // at the row count again.
            while (ui.imageList->rowCount() < count)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            added.push_back(double(timer.nsecsElapsed()) / 1e6);
            pauses.push_back(double(longest));
        };
        inTurns(round, decodeAll, addFolder);
    }
    const double s = median(sequential);
    const double a = median(added);
    // The pause printed is the median over the rounds of each round's longest gap, not the largest
    // gap of the whole run.
    std::printf("%d JPEGs of 4000x3000 on %d cores, median of %d rounds\n"
                "  decoded one after the other: %.0f ms\n"
                "  Add Folder:                  %.0f ms (ratio %.3f)\n"
                "  longest pause between 50 ms ticks while adding: %.0f ms\n",
                count, QThread::idealThreadCount(), rounds, s, a, a / s, median(pauses));
    return 0;
}
