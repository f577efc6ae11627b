#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/namedmutex.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instancesRunSideBySide()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const platform::NamedMutex first(QStringLiteral("KELDARO_Tessaloom"));
        const platform::NamedMutex second(QStringLiteral("KELDARO_Tessaloom"));
        QVERIFY(first.isHeld());
        QVERIFY(second.isHeld());
        QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("KELDARO_Tessaloom.lock"))));

        // A lock name planted as a link elsewhere is not followed.
        QVERIFY(QFile::link(runtime.filePath(QStringLiteral("elsewhere")),
                            runtime.filePath(QStringLiteral("planted.lock"))));
        const platform::NamedMutex planted(QStringLiteral("planted"));
        QVERIFY(!planted.isHeld());
        QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("elsewhere"))));
    }

    // Installed, the program is started through <prefix>/bin/tessaloom, a
    // relative link, and must still find gmic/ and license.txt beside itself.
    void applicationFolderFollowsLinks()
    {
        const QString real = QFileInfo(QStringLiteral(PRINT_FOLDER)).canonicalPath();
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        const QString direct = root.filePath(QStringLiteral("direct"));
        const QString relative = root.filePath(QStringLiteral("bin/relative"));
        QVERIFY(QFile::link(QStringLiteral(PRINT_FOLDER), direct));
        QVERIFY(QFile::link(QDir(root.filePath(QStringLiteral("bin")))
                                .relativeFilePath(QStringLiteral(PRINT_FOLDER)),
                            relative));
        // A link to a link, as alternatives systems make them.
        const QString chained = root.filePath(QStringLiteral("chained"));
        QVERIFY(QFile::link(relative, chained));

        for (const QString &program : {direct, relative, chained}) {
            QProcess process;
            process.start(program, {});
            QVERIFY2(process.waitForFinished(30000), qPrintable(program));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), real);
        }
    }

    // SIGTERM ends the program: through its event loop when that answers,
    // however long it then takes to end; at once when the program waits on
    // something that never returns to its event loop.
    void quitSignals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("endsItsOwnWay");
        QTest::newRow("event loop answers") << "--slow" << true;
        QTest::newRow("blocked outside the event loop") << "--blocked" << false;
    }

    void quitSignals()
    {
        QFETCH(QString, mode);
        QFETCH(bool, endsItsOwnWay);
        QProcess process;
        process.start(QStringLiteral(QUIT_PROBE), {mode});
        QVERIFY(process.waitForStarted(30000));
        while (!process.readAllStandardOutput().startsWith("ready"))
            QVERIFY(process.waitForReadyRead(30000));
        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(60000));
        if (endsItsOwnWay) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(process.readAllStandardOutput(), QByteArray("ended\n"));
        } else {
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        }
    }

    void dialogTexts()
    {
        QCOMPARE(platform::displayText(QStringLiteral("/a/b.png\r\rbad\r\nend")),
                 QStringLiteral("/a/b.png\n\nbad\nend"));
        QCOMPARE(platform::nameFilters(QStringLiteral(
                     "Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")),
                 QStringList(
                     {QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"),
                      QStringLiteral("All Files (*)")}));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
