// Saves pictures of the main window at its first size after a batch in
// which two pictures failed, a row previewed, in English and German, at the
// desktop's font and at one and a half times its size:
// <folder>/main-<language>-<scale>.png.
// Usage: font_screenshots <folder>
#include "app/mainwindow.h"
#include "recordingseams.h"
#include "testfiles.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Keeps the event loop running in steps of 20 ms until the condition holds, since the window works
// through events and would stand still under a plain sleep. It gives up after 6000 steps, about
// two minutes, and then asks once more, so a condition met during the last step still counts.
template <typename Done> bool waitFor(Done done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

// Builds a folder, pictures and window of its own for each picture. A wait that times out or a
// failed save returns false. The folder is declared before the window and so is destroyed after
// it.
bool shoot(const QString &file)
{
    QTemporaryDir dir;
    const QString appFolder = dir.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder + QStringLiteral("/gmic"));
    QFile::link(QStringLiteral(GMIC_EXECUTABLE), appFolder + QStringLiteral("/gmic/gmic"));
    // Stands in the folder before the window is made, so the window starts with the preview on.
    writeFile(appFolder + QStringLiteral("/settings.ini"), "[Settings]\r\nShowPreview=ON\r\n");
    QStringList files;
    for (const char *name : {"harbour.png", "market.png", "old-scan.png", "lighthouse.png",
                             "notes.png", "station.png", "orchard.png", "bridge.png"}) {
        files << dir.filePath(QStringLiteral("Pictures/") + QString::fromLatin1(name));
        writePicture(files.last(), 64, 48);
    }
    RecordingDialogs dialogs;
    RecordingShell shell;
    dialogs.fileAnswers = {files};
    app::MainWindow window({appFolder, QApplication::applicationFilePath(), dialogs, shell});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    auto *list = window.findChild<widgets::ImageListWidget *>(QStringLiteral("imageList"));
    window.findChild<QAction *>(QStringLiteral("actionAddFiles"))->trigger();
    // The rows have to be in the list while the files are still good, as two of them are spoiled
    // next.
    if (!waitFor([&] { return list->rowCount() == int(files.size()); }))
        return false;
    // Gone, or no longer a picture, after they were listed.
    QFile::remove(files[2]);
    writeFile(files[4], "no longer a picture");
    window.findChild<QLineEdit *>(QStringLiteral("destinationEdit"))
        ->setText(dir.filePath(QStringLiteral("Pixelated")));
    auto *convert = window.findChild<QPushButton *>(QStringLiteral("convertButton"));
    // The caption is translated, so it is read from the button instead of being spelled out. The
    // wait below relies on click() changing it at once, because the condition is tested before the
    // first pause.
    const QString idle = convert->text();
    convert->click();
    if (!waitFor([&] { return convert->text() == idle; }))
        return false;
    // The preview of a row, with its buttons under the list.
    const QRect row = list->rowRect(1);
    // Row 1 is market.png, which stays good; rows 2 and 4 were spoiled and could not be relied on
    // for an image.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    auto *pane = window.findChild<widgets::PreviewPane *>(QStringLiteral("previewPane"));
    if (!waitFor([&] { return !pane->image().isNull(); }))
        return false;
    QTest::qWait(200);
    return window.grab().save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Taken once, before setFont changes the application's font. Scaling the current font instead
    // would start the German pass from the enlarged one.
    const QFont desktopFont = QApplication::font();
    for (const char *language : {"en", "de"}) {
        QTranslator german;
        if (QLatin1String(language) == QLatin1String("de")) {
            // Without the translation the run ends here, before English texts could be saved under
            // a German name.
            if (!german.load(QLocale(QLocale::German), QStringLiteral("tessaloom"),
                             QStringLiteral("_"), QStringLiteral(":/i18n")))
                return 1;
            QCoreApplication::installTranslator(&german);
        }
        for (const double scale : {1.0, 1.5}) {
            QFont font = desktopFont;
            // A desktop font of 10 points gives 10 and then 15.
            font.setPointSizeF(desktopFont.pointSizeF() * scale);
            QApplication::setFont(font);
            // One decimal is written even for a whole number: main-en-1.0.png, main-de-1.5.png.
            const QString name =
                QStringLiteral("main-%1-%2.png").arg(QLatin1String(language)).arg(scale, 0, 'f', 1);
            if (!shoot(folder.filePath(name)))
                return 1;
        }
        // In the English pass nothing was installed, and the call then does nothing.
        QCoreApplication::removeTranslator(&german);
    }
    return 0;
}
