// Adding a folder of pictures to the list against decoding the same files
// with QImageReader alone: what the list adds per picture.
//
//   bench_addfolder [pictures] [rounds]

#include "app/mainwindow.h"
#include "mainwindowfixture.h"
#include "recordingseams.h"

#include "benchsupport.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills a temporary folder with generated JPEGs, then in each round times a plain QImageReader
// loop and a click on the Add Folder button over the same files. The recording dialogs answer the
// window's folder question, so the list has to be cleared and the answer set before each click.
// Either way aborts when a picture is lost, and the medians of both are divided by the number of
// pictures.
int main(int argc, char *argv[])
{
    // Set before the application object is built, because QApplication picks its platform plugin
    // in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        photoLike(1200, 850, quint32(i))
            .save(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0')),
                  "jpeg", 90);
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);

    RecordingDialogs dialogs;
    RecordingShell shell;
    const QString appFolder = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder);
    app::MainWindow form({appFolder, QString(), dialogs, shell});
    const MainWindowControls ui(&form);

    std::vector<double> decodeOnly, addFolder;
    for (int round = -1; round < rounds; ++round) { // round -1 warms the caches
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files) {
            QImageReader reader(folder + u'/' + file);
            // A null image ends the benchmark, since a failed decode would otherwise pass for a
            // fast one.
            if (reader.read().isNull())
                std::abort();
        }
        const double decoded = double(timer.nsecsElapsed()) / 1e6;

        ui.actionClear->trigger();
        dialogs.folderAnswers = {{folder}};
        timer.restart();
        ui.addFolderButton->click();
        const double added = double(timer.nsecsElapsed()) / 1e6;
        // The total has to match the pictures written above, so a list left uncleared or a partial
        // adding never enters the figures.
        if (ui.statusText->text() != QStringLiteral("%1 files").arg(count))
            std::abort();
        // The warming round goes through the same checks but its times are dropped: 5 rounds mean
        // six passes and five samples.
        if (round >= 0) {
            decodeOnly.push_back(decoded);
            addFolder.push_back(added);
        }
    }
    const double d = median(decodeOnly) / count;
    const double a = median(addFolder) / count;
    std::printf("%d pictures of 1200x850 (JPEG), median of %d rounds\n"
                "  QImageReader alone: %.2f ms per picture\n"
                "  Add Folder:         %.2f ms per picture\n"
                "  ratio %.3f\n",
                count, rounds, d, a, a / d);
    return 0;
}
