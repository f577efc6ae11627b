/*
 * Checks how results get onto disk without replacing what is already there. The first test calls
 * the single-attempt move and write, which report whether the name was taken or the attempt
 * failed. The next checks the name search alone against a table of occupied names, and the last
 * checks the move and write that pick a free name themselves. Test files lie in temporary folders,
 * and the table-driven tests make a new one for each row, so no row sees another's files.
 */
#include "pipeline/outputfiles.h"
#include "testfiles.h"
#include "toolfixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pipeline;

// Storing a result: never over a taken name, under the next free one.
class TestOutputFiles : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions below.
    void initTestCase() { QVERIFY(setUpTool()); }

    void placingFiles()
    {
        const QString source = path(QStringLiteral("source"));
        const QString target = path(QStringLiteral("target"));
        QVERIFY(writeFile(source, "new"));
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(moveWithoutReplacing(source, target), PlaceResult::NameTaken);
        QCOMPARE(writeNewFile(target, "new"), PlaceResult::NameTaken);
        QCOMPARE(readFile(target), QByteArray("old"));
        // A missing folder has to be told apart from a taken name, because trying another number
        // would not help there.
        QCOMPARE(writeNewFile(path(QStringLiteral("no folder/x")), "new"), PlaceResult::Failed);

        // Across file systems the move copies, and still replaces nothing.
        QTemporaryDir shm(QStringLiteral("/dev/shm/tessaloom-test-XXXXXX"));
        struct stat a, b;
        // Equal device numbers mean one file system, where a plain rename would do and the copying
        // would go untested. The skip ends only this function, after the checks above have run.
        if (!shm.isValid() || ::stat(QFile::encodeName(shm.path()).constData(), &a) != 0 ||
            ::stat(QFile::encodeName(m_dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system to move across");
        const QString far = shm.filePath(QStringLiteral("far"));
        QVERIFY(writeFile(far, QByteArray(300000, 'x')));
        QCOMPARE(moveWithoutReplacing(far, target), PlaceResult::NameTaken);
        // A refused move must leave its source whole; the next move uses the same file.
        QVERIFY(QFile::exists(far));
        const QString moved = path(QStringLiteral("moved"));
        QCOMPARE(moveWithoutReplacing(far, moved), PlaceResult::Placed);
        // Copying alone would leave the source behind, so its removal is checked separately from
        // the content.
        QVERIFY(!QFile::exists(far));
        QCOMPARE(readFile(moved), QByteArray(300000, 'x'));
    }

    void uniqueNames_data()
    {
        // files; folders when ending in "/", dangling links in "@", names
        // held for a conversion still running (nothing on disk) in "!"
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free") << QStringList() << "photo.png"
                              << "photo.png";
        QTest::newRow("taken") << QStringList{"photo.png"} << "photo.png"
                               << "photo (2).png";
        QTest::newRow("two taken") << QStringList{"photo.png", "photo (2).png"} << "photo.png"
                                   << "photo (3).png";
        QTest::newRow("gap") << QStringList{"photo.png", "photo (3).png"} << "photo.png"
                             << "photo (2).png";
        // A number already in the given name is not counted up: "photo (2)" is the whole stem and
        // gets its own " (2)".
        QTest::newRow("numbered given") << QStringList{"photo (2).png"} << "photo (2).png"
                                        << "photo (2) (2).png";
        // The number goes before the last dot only.
        QTest::newRow("several dots") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                      << "a.tar (2).gz";
        QTest::newRow("no extension") << QStringList{"README"} << "README"
                                      << "README (2)";
        // The dot belongs to the folder; searching the whole path for it would give "dir
        // (2).d/file".
        QTest::newRow("dot in folder only") << QStringList{"dir.d/file"} << "dir.d/file"
                                            << "dir.d/file (2)";
        // The leading dot counts as the start of the extension, so the stem is empty and the
        // number comes first.
        QTest::newRow("hidden file") << QStringList{".profile"} << ".profile"
                                     << " (2).profile";
        // Nothing can be stored where a folder or a link lies.
        QTest::newRow("folder") << QStringList{"photo.png/"} << "photo.png"
                                << "photo (2).png";
        QTest::newRow("dangling link") << QStringList{"photo.png@"} << "photo.png"
                                       << "photo (2).png";
        QTest::newRow("held") << QStringList{"photo.png!"} << "photo.png"
                              << "photo (2).png";
        // The plain name and 4 are out, 2 is only held, so 3 is the first number free both on disk
        // and among the held names.
        QTest::newRow("held and taken")
            << QStringList{"photo.png", "photo (2).png!", "photo (4).png!"} << "photo.png"
            << "photo (3).png";
    }

    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QSet<QString> held;
        for (const QString &name : existing) {
            if (name.endsWith(u'!')) {
                // Held names are full paths without the marker, in the same form as the path
                // passed to uniqueFileName.
                held.insert(dir.filePath(name.chopped(1)));
            } else if (name.endsWith(u'/')) {
                QVERIFY(QDir(dir.path()).mkpath(name));
            } else if (name.endsWith(u'@')) {
                // "gone" is never created, so QFile::exists, which follows links, would call this
                // name free.
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                                    dir.filePath(name.chopped(1))));
            } else {
                // Makes "dir.d" for "dir.d/file"; for a bare name the path is ".", which already
                // exists.
                QDir(dir.path()).mkpath(QFileInfo(name).path());
                QVERIFY(writeFile(dir.filePath(name), "x"));
            }
        }
        QCOMPARE(uniqueFileName(dir.filePath(given), held), dir.filePath(expected));
    }

    void storingUnderAFreeName_data()
    {
        QTest::addColumn<QString>("occupant"); // what lies at the wanted name
        QTest::newRow("nothing") << "";
        QTest::newRow("file") << "file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
    }

    void storingUnderAFreeName()
    {
        QFETCH(QString, occupant);
        QTemporaryDir dir;
        const QString wanted = dir.filePath(QStringLiteral("name.png"));
        if (occupant == QStringLiteral("file"))
            QVERIFY(writeFile(wanted, "the user's own"));
        else if (occupant == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(wanted));
        else if (occupant == QStringLiteral("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.png")), wanted));
        const QString expected =
            occupant.isEmpty() ? wanted : dir.filePath(QStringLiteral("name (2).png"));

        const QString source = dir.filePath(QStringLiteral("result"));
        QVERIFY(writeFile(source, "moved"));
        QCOMPARE(moveToFreeName(source, wanted), expected);
        QCOMPARE(readFile(expected), QByteArray("moved"));
        QVERIFY(!QFile::exists(source));

        // The move above has used up one name. With nothing in the way it took name.png, leaving
        // "name (2).png"; otherwise it took number 2, leaving 3.
        const QString written = writeToFreeName("written", wanted);
        QCOMPARE(written,
                 dir.filePath(QStringLiteral("name (%1).png").arg(occupant.isEmpty() ? 2 : 3)));
        QCOMPARE(readFile(written), QByteArray("written"));
        // Writing through the dangling link would have created gone.png, so its absence shows the
        // link was not followed.
        if (occupant == QStringLiteral("file"))
            QCOMPARE(readFile(wanted), QByteArray("the user's own"));
        else if (occupant == QStringLiteral("dangling"))
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.png"))));

        // Failures other than a taken name must end in an empty result, not in a search through
        // further numbers.
        QCOMPARE(moveToFreeName(dir.filePath(QStringLiteral("missing")), wanted), QString());
        QCOMPARE(writeToFreeName("x", dir.filePath(QStringLiteral("no folder/name.png"))),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
