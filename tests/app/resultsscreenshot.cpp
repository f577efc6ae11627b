// Saves a picture of the main window after a batch in which two pictures
// failed, the results view showing them and the first one found in the
// list. Usage: results_screenshot <file.png>
#include "app/mainwindow.h"
#include "recordingseams.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "widgets/imagelistwidget.h"

namespace {

// Runs the event loop in steps of 20 ms until the condition holds, for about two minutes at the
// longest, and returns its last state. Each caller has to check the result, as running out of time
// is reported in no other way.
template <typename Done> bool waitFor(Done done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

} // namespace

// Exits with 2 when no file name is given, with 1 when a wait runs out or the picture cannot be
// saved, and with 0 once it is saved.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString appFolder = dir.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder + QStringLiteral("/gmic"));
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), appFolder + QStringLiteral("/gmic/gmic"));

    QStringList files;
    for (const char *name : {"harbour.png", "market.png", "old-scan.png", "lighthouse.png",
                             "notes.png", "station.png"}) {
        files << dir.filePath(QStringLiteral("Pictures/") + QString::fromLatin1(name));
        writePicture(files.last(), 320, 240);
    }
    RecordingDialogs dialogs;
    RecordingShell shell;
    dialogs.fileAnswers = {files};
    app::MainWindow window({appFolder, QApplication::applicationFilePath(), dialogs, shell});
    // A fixed size, set before the window is shown, keeps the picture independent of the size the
    // window would choose itself.
    window.resize(640, 520);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *list = window.findChild<widgets::ImageListWidget *>(QStringLiteral("imageList"));
    window.findChild<QAction *>(QStringLiteral("actionAddFiles"))->trigger();
    // All six have to be listed before two are spoiled, so that they fail in the batch and not
    // while being added.
    if (!waitFor([&] { return list->rowCount() == int(files.size()); }))
        return 1;
    // Gone, or no longer a picture, after they were listed.
    QFile::remove(files[2]);
    writeFile(files[4], "no longer a picture");
    window.findChild<QLineEdit *>(QStringLiteral("destinationEdit"))
        ->setText(dir.filePath(QStringLiteral("Pixelated")));
    auto *convert = window.findChild<QPushButton *>(QStringLiteral("convertButton"));
    convert->click();
    // The literal caption works because no translator is installed in this program.
    if (!waitFor([&] { return convert->text() == QStringLiteral("Convert"); }))
        return 1;
    auto *failures = window.findChild<QTreeWidget *>(QStringLiteral("failureList"));
    // Making the failure current, without a click, is enough for the window to find its row in the
    // list.
    failures->setCurrentItem(failures->topLevelItem(0));
    // Gives pending layout and paint events time to run before the window is grabbed.
    QTest::qWait(200);
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
