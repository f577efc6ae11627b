// Saves a picture of the main window on Fusion with a dark palette: a few
// pictures listed, the preview on. Usage: window_screenshots <file.png>
#include "app/mainwindow.h"
#include "iconcontrast.h"
#include "recordingseams.h"
#include "testfiles.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Sets up a temporary program folder with its own settings and tool link, drives a real window
// over three generated pictures, and grabs it once the preview has settled. The list and the
// preview fill in while events run, so both waits poll with QTest::qWait, which keeps the event
// loop going. The exit status is 2 without a file argument, 1 when the window is not exposed, the
// preview stays empty or saving fails, else 0.
int main(int argc, char *argv[])
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    // Checked after QApplication has taken Qt's own options out of argc and argv, so argv[1] is
    // the file even after "-platform offscreen".
    if (argc < 2)
        return 2;
    QApplication::setPalette(darkPalette());
    QStandardPaths::setTestModeEnabled(true);

    const QTemporaryDir folder;
    const QString app = folder.filePath(QStringLiteral("app"));
    QDir().mkpath(app + QStringLiteral("/gmic"));
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), app + QStringLiteral("/gmic/gmic"));
    writeFile(app + QStringLiteral("/settings.ini"), "[Settings]\r\nShowPreview=ON\r\nScale=6\r\n");
    QStringList pictures;
    for (const char *name : {"harbour.png", "market.png", "orchard.png"}) {
        pictures << folder.filePath(QLatin1String("pictures/") + QLatin1String(name));
        writePicture(pictures.last(), 320, 240);
    }

    // Declared before the window, so they are destroyed after it.
    RecordingDialogs dialogs;
    RecordingShell shell;
    app::MainWindow window(app::AppEnvironment{app, QStringLiteral(TESSALOOM_EXE), dialogs, shell});
    window.resize(640, 560);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.addPaths(pictures);
    auto *list = window.findChild<widgets::ImageListWidget *>(QStringLiteral("imageList"));
    auto *pane = window.findChild<widgets::PreviewPane *>(QStringLiteral("previewPane"));
    QElapsedTimer waited;
    waited.start();
    while (list->rowCount() < int(pictures.size()) && waited.elapsed() < 60000)
        QTest::qWait(50);
    const QRect row = list->rowRect(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Shown, and the status bar no longer says it is being made.
    const auto *status = window.findChild<QLabel *>(QStringLiteral("statusText"));
    // The clock still runs from the first wait: if listing took 10 s, 110 s remain here.
    while ((pane->image().isNull() || !status->text().isEmpty()) && waited.elapsed() < 120000)
        QTest::qWait(50);
    // The grab is saved before the preview is checked, so a run that timed out can leave a picture
    // and still return 1.
    return window.grab().save(QString::fromLocal8Bit(argv[1])) && !pane->image().isNull() ? 0 : 1;
}
