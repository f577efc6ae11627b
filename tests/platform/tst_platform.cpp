#include "platform/dialogs.h"
#include "platform/namedmutex.h"

#include <QDir>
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
