// A batch of large photo-like pictures through "Convert" against running
// G'MIC directly on each, one after the other, with the same arguments.
//
//   bench_batch [pictures] [rounds]

#include "app/mainwindow.h"
#include "controls.h"
#include "pipeline/toolcommand.h"
#include "recordingseams.h"

#include "benchsupport.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    QTemporaryDir work;
    const QString appFolder = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder + QStringLiteral("/gmic"));
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), appFolder + QStringLiteral("/gmic/gmic"));
    QStringList inputs;
    for (int i = 0; i < count; ++i) {
        inputs << work.filePath(QStringLiteral("photo%1.png").arg(i));
        photoLike(4000, 3000, quint32(i)).save(inputs.last());
    }

    RecordingDialogs dialogs;
    RecordingShell shell;
    app::MainWindow form({appFolder, QString(), dialogs, shell});
    const MainWindowControls ui(&form);
    dialogs.fileAnswers = {inputs};
    ui.addFilesButton->click();

    std::vector<double> direct, batch;
    for (int round = 0; round < rounds; ++round) {
        const QString directOut = work.filePath(QStringLiteral("direct%1").arg(round));
        const QString batchOut = work.filePath(QStringLiteral("batch%1").arg(round));
        QDir().mkpath(directOut);
        const auto runDirect = [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < count; ++i) {
                const pipeline::ToolCommand command =
                    pipeline::makeToolCommand(pipeline::Effect::Simple, 5, inputs[i],
                                              directOut + QStringLiteral("/photo%1.png").arg(i));
                runToolDirectly(QStringLiteral(GMIC_EXECUTABLE), command.arguments,
                                appFolder + QStringLiteral("/gmic"));
            }
            direct.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        const auto runBatch = [&] {
            ui.destinationEdit->setText(batchOut);
            QElapsedTimer timer;
            timer.start();
            ui.convertButton->click();
            while (ui.convertButton->text() != QStringLiteral("Convert"))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            batch.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (ui.summaryText->text() != QStringLiteral("%1 converted").arg(count))
                std::abort();
        };
        inTurns(round, runDirect, runBatch);
        if (QDir(directOut).entryList(QDir::Files).size() != count)
            std::abort();
        QDir(directOut).removeRecursively();
        QDir(batchOut).removeRecursively();
    }
    const double d = median(direct);
    const double b = median(batch);
    std::printf("%d pictures of 4000x3000, Simple at scale 5, median of %d rounds\n"
                "  G'MIC run directly on each: %.0f ms\n"
                "  Convert:                    %.0f ms\n"
                "  overhead %+.0f ms (%+.1f ms per picture), ratio %.4f\n",
                count, rounds, d, b, b - d, (b - d) / count, b / d);
    return 0;
}
