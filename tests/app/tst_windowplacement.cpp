#include "app/mainwindow.h"
#include "app/windowplacement.h"
#include "recordingseams.h"
#include "testfiles.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs on a screen of 1280 x 800 pixels at a scale of 2, which leaves the
// program 640 x 400: less than the window's designed height.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstPlaces_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("fits: centred")
            << QSize(400, 300) << QRect(0, 0, 1000, 700) << QPoint(300, 200);
        QTest::newRow("fits beside a panel")
            << QSize(400, 300) << QRect(1280, 32, 1000, 700) << QPoint(1580, 232);
        QTest::newRow("too tall: top edge")
            << QSize(400, 530) << QRect(0, 24, 640, 376) << QPoint(120, 24);
        QTest::newRow("too large: corner")
            << QSize(900, 900) << QRect(10, 20, 640, 400) << QPoint(10, 20);
    }

    void firstPlaces()
    {
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(app::firstPlace(frame, available), expected);
    }

    void firstShownOnAScaledScreen()
    {
        QTemporaryDir folder;
        RecordingDialogs dialogs;
        RecordingShell shell;
        app::MainWindow form({folder.path(), QString(), dialogs, shell});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect available = form.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(640, 400)); // the fixture holds
        const QRect frame = form.frameGeometry();
        // The top-left corner and the menu bar on the screen, as high as the
        // screen allows or as low as the window can be; as wide as designed.
        QVERIFY2(available.contains(frame.topLeft()),
                 qPrintable(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y())));
        QVERIFY(available.contains(form.menuBar()->mapToGlobal(QPoint(0, 0))));
        const int frameHeight = frame.height() - form.height();
        QCOMPARE(form.height(), std::max(form.minimumHeight(), available.height() - frameHeight));
        // The whole window, status bar included.
        QVERIFY2(
            available.contains(frame),
            qPrintable(
                QStringLiteral("%1 high, %2 free").arg(frame.height()).arg(available.height())));
        QCOMPARE(form.width(), 478);
        QCOMPARE(frame.center().x(), available.center().x());
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString screens = config.filePath(QStringLiteral("screens.json"));
    if (!writeFile(screens, R"({"screens": [{"name": "scaled", "x": 0, "y": 0,
                                              "width": 1280, "height": 800}]})"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
