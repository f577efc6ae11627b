/*
 * Checks the settings store down to the bytes it puts on disk, together with the code that opens
 * the store, parses its integers and picks its folder. The tests mostly write a raw file, open a
 * store on it, read or change values and compare the file after updateFile, which is the step that
 * brings changes to disk. Lookup, layout, blanks, bad encoding and failed saves are covered in
 * turn. The test functions share one temporary folder, so a new test needs a file name of its own.
 */
#include "app/settings.h"
#include "platform/folders.h"
#include "platform/inistore.h"
#include "platform/oserror.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::IniStore;

namespace {

} // namespace

class TestIniStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Resolves a name inside the shared temporary folder. Files stay there between test functions;
    // handEditedBlanks relies on overwriting blanks.ini for each of its rows.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Test mode moves the locations QStandardPaths hands out to separate test folders, so code
    // that asks it for a config folder does not touch the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writesTheExactLayout()
    {
        IniStore store(path("layout.ini"));
        store.writeString(QStringLiteral("Settings"), QStringLiteral("Destination"),
                          QStringLiteral("/home/ü ser/out"));
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5);
        store.writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("1"));
        // Section and key differ from the first writes only in case, so this must replace Scale=5
        // in place. The spelling and position of the first write stay, and -7 is the only trace of
        // the second.
        store.writeInteger(QStringLiteral("settings"), QStringLiteral("SCALE"), -7);
        store.updateFile();
        // The layout is a UTF-8 byte order mark, CRLF line ends and a blank line after every
        // section, the last one included. The ü comes out as the two bytes C3 BC.
        QCOMPARE(readFile(path("layout.ini")),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nDestination=/home/\xC3\xBC ser/out\r\n"
                            "Scale=-7\r\n\r\n[Other]\r\nA=1\r\n\r\n"));
    }

    void keepsWhatItDoesNotKnow()
    {
        // Unknown sections and keys survive a rewrite in their order; names
        // match without case, values and line ends of any kind are read.
        QVERIFY(writeFile(path("keep.ini"), "[Zeta]\nb=2\n; a comment\n[Settings]\r\nscale=42\r\n"
                                            "Extra= spaced value \r\n[zeta]\nc=3\n"));
        IniStore store(path("keep.ini"));
        QCOMPARE(store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 42);
        QCOMPARE(store.readString(QStringLiteral("SETTINGS"), QStringLiteral("extra"), {}),
                 QStringLiteral("spaced value"));
        QCOMPARE(store.readString(QStringLiteral("Settings"), QStringLiteral("Missing"),
                                  QStringLiteral("def")),
                 QStringLiteral("def"));
        store.writeString(QStringLiteral("Settings"), QStringLiteral("Format"),
                          QStringLiteral("JPG"));
        store.updateFile();
        // The second [zeta] is merged into the first, so c=3 moves up behind b=2, and the comment
        // line is dropped. Extra keeps its outer blanks although readString trimmed them, scale
        // keeps its lower case, and the new Format goes to the end of its section.
        QCOMPARE(readFile(path("keep.ini")),
                 QByteArray("\xEF\xBB\xBF[Zeta]\r\nb=2\r\nc=3\r\n\r\n[Settings]\r\nscale=42\r\n"
                            "Extra= spaced value \r\nFormat=JPG\r\n\r\n"));
    }

    void handEditedBlanks_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("blanks around =") << QByteArray("ShowPreview = ON") << "ShowPreview"
                                         << "ON";
        QTest::newRow("tabs") << QByteArray("\tFormat\t=\tJPG\t") << "Format"
                              << "JPG";
        QTest::newRow("trailing blank before CR") << QByteArray("Format=BMP ") << "Format"
                                                  << "BMP";
        QTest::newRow("inner blanks stay")
            << QByteArray("Destination =  /home/u/my pictures  ") << "Destination"
            << "/home/u/my pictures";
        // A key that is present but blank must give an empty string. Getting "default" back would
        // mean it was taken for a missing key.
        QTest::newRow("only blanks") << QByteArray("Destination =   ") << "Destination"
                                     << "";
    }

    void handEditedBlanks()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The row's line sits between a section name with blanks and a second key, so the test
        // also shows that neither the header nor the line after it is misread.
        const QByteArray text = "\xEF\xBB\xBF[ Settings ]\r\n" + line + "\r\nScale = 7\r\n";
        QVERIFY(writeFile(path("blanks.ini"), text));
        IniStore store(path("blanks.ini"));
        QCOMPARE(store.readString(QStringLiteral("Settings"), key, QStringLiteral("default")),
                 value);
        QCOMPARE(store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 7);

        // The file is written in the store's own layout; an untouched line
        // keeps its value as it was, a written one loses the blanks.
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 9);
        store.updateFile();
        const QByteArray written = readFile(path("blanks.ini"));
        // Blanks around the key go even on an untouched line: "\tFormat\t=" comes back as
        // "Format=". Only what follows the equals sign is left as it was.
        QVERIFY(written.startsWith("\xEF\xBB\xBF[Settings]\r\n" + key.toUtf8() + '='));
        QVERIFY(written.endsWith("\r\nScale=9\r\n\r\n"));
        // A second store reads from disk, so the value is compared after a full round trip and not
        // from the first store's memory.
        IniStore reread(path("blanks.ini"));
        QCOMPARE(reread.readString(QStringLiteral("Settings"), key, QStringLiteral("default")),
                 value);
    }

    void refusesInvalidUtf8()
    {
        QVERIFY(writeFile(path("bad.ini"), "\xEF\xBB\xBF[Settings]\r\nDestination=\xFF\xFE\r\n"));
        try {
            IniStore store(path("bad.ini"));
            // Reached only if the constructor did not throw; QFAIL then ends the test.
            QFAIL("invalid UTF-8 was accepted");
        } catch (const platform::OSError &error) {
            QVERIFY(error.code() != 0);
        }
        // The program's opener deletes such a file and starts afresh.
        const std::unique_ptr<IniStore> store = app::openSettingsStore(m_dir.path() + u'/');
        // There was no settings.ini yet, and opening alone must not create one. The file appears
        // only with a save.
        QVERIFY(!QFile::exists(path("settings.ini")));
        // C3 announces a two-byte character, but 28 is a plain "(" and no continuation byte, so
        // the file cannot be decoded.
        QVERIFY(writeFile(path("settings.ini"), "[Settings]\r\nScale=\xC3\x28\r\n"));
        const std::unique_ptr<IniStore> reopened = app::openSettingsStore(m_dir.path() + u'/');
        QVERIFY(!QFile::exists(path("settings.ini")));
        QCOMPARE(reopened->readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 5);
    }

    void failedSaveKeepsTheOldFileAndTheValue()
    {
        const QString folder = path("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/settings.ini");
        QVERIFY(writeFile(file, "\xEF\xBB\xBF[Settings]\r\nScale=5\r\n\r\n"));
        // The store has to be opened while the folder is still in place; only the later save is
        // meant to fail.
        IniStore store(file);
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 9);
        // A folder that cannot take the new file's sibling: replace the
        // folder by a file of the same name after opening.
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(writeFile(folder, "not a folder"));
        QVERIFY_THROWS_EXCEPTION(platform::OSError, store.updateFile());
        QCOMPARE(readFile(folder + QStringLiteral(".moved/settings.ini")),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nScale=5\r\n\r\n"));
        // The failed save must not drop the change: the store still answers 9 while the file on
        // disk says 5.
        QCOMPARE(store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 9);
        // The blocking file has to go first, since QFile::rename does not overwrite an existing
        // name. After that the same store saves its pending value without a new write.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QFile::rename(folder + QStringLiteral(".moved"), folder));
        store.updateFile();
        QVERIFY(readFile(file).contains("Scale=9\r\n"));
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 5 is the default

        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-4" << -4;
        QTest::newRow("plus sign") << "+12" << 12;
        QTest::newRow("leading blank") << " 7" << 7;
        QTest::newRow("0x hex") << "0x1F" << 31;
        QTest::newRow("dollar hex") << "$ff" << 255;
        // Hex digits are taken as a 32-bit pattern, so all ones give -1. The decimal 2147483648
        // below, one past the largest int, is refused instead.
        QTest::newRow("hex all ones") << "$FFFFFFFF" << -1;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("too large") << "2147483648" << 5;
        QTest::newRow("letters") << "abc" << 5;
        QTest::newRow("trailing garbage") << "12px" << 5;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("bare prefix") << "0x" << 5;
        QTest::newRow("decimal with hex digit") << "1a" << 5;
        // U+0663 is a digit three to Unicode, but only ASCII digits count.
        QTest::newRow("arabic digits") << QStringLiteral("\u0663") << 5;
    }

    void integers()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // No row's text stands for 5, so a result of 5 means that the parser returned no value.
        QCOMPARE(platform::parseIniInteger(text).value_or(5), expected);
    }

    void settingsFolder()
    {
        const QString appFolder = path("app");
        QVERIFY(QDir().mkpath(appFolder));
        QCOMPARE(app::chooseSettingsFolder(appFolder, QStringLiteral("KELDARO"),
                                           QStringLiteral("Tessaloom")),
                 appFolder + u'/');
        // The writability check creates chk.tmp and must remove it again; a leftover would make
        // the next check fail, as the following lines show.
        QVERIFY(!QFile::exists(appFolder + QStringLiteral("/chk.tmp")));

        // A probe file left behind makes the folder count as not writable.
        QVERIFY(writeFile(appFolder + QStringLiteral("/chk.tmp"), "x"));
        QVERIFY(!platform::isFolderWritable(appFolder));
        const QString fallback = app::chooseSettingsFolder(appFolder, QStringLiteral("KELDARO"),
                                                           QStringLiteral("Tessaloom"));
        // The fallback is built from the two names below the user's config folder, ends in a slash
        // and is created by the call.
        QCOMPARE(fallback, platform::userConfigFolder() + QStringLiteral("/KELDARO/Tessaloom/"));
        QVERIFY(QFileInfo(fallback).isDir());
        QVERIFY(!platform::isFolderWritable(path("no such folder")));

        // An installed copy keeps its folder untouched, even for a user who
        // may write there.
        const QString installed = path("lib/tessaloom");
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(writeFile(installed + QStringLiteral("/installed"), "x"));
        QCOMPARE(app::chooseSettingsFolder(installed, QStringLiteral("KELDARO"),
                                           QStringLiteral("Tessaloom")),
                 fallback);
        // A file called "installed" marks the folder. The marker must still be its only entry, so
        // not even the probe file was left there.
        QCOMPARE(QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("installed")});
    }
};

// No widgets are involved, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
