#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/instancemarker.h"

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
        const platform::InstanceMarker first(QStringLiteral("KELDARO_Tessaloom"));
        const platform::InstanceMarker second(QStringLiteral("KELDARO_Tessaloom"));
        QVERIFY(first.isHeld());
        QVERIFY(second.isHeld());
        QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("KELDARO_Tessaloom.lock"))));

        // A lock name planted as a link elsewhere is not followed.
        QVERIFY(QFile::link(runtime.filePath(QStringLiteral("elsewhere")),
                            runtime.filePath(QStringLiteral("planted.lock"))));
        const platform::InstanceMarker planted(QStringLiteral("planted"));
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

    void dialogTexts()
    {
        QCOMPARE(platform::nameFilters(QStringLiteral(
                     "Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")),
                 QStringList(
                     {QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"),
                      QStringLiteral("All Files (*)")}));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
