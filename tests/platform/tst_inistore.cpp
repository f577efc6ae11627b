/*
 * Checks how settings are read from and written to ini files, at three levels: the number parser,
 * the store that throws on errors, and the settings file that turns errors into return values.
 * Most tests write raw bytes to a temporary folder, open them through one of the classes, change a
 * value and compare the bytes on disk afterwards. Exact bytes matter because the layout, with its
 * byte order mark, CRLF line ends and an empty line after a section, is part of what is promised.
 * The later tests put pipes, devices, folders and links where the file should be, to show which of
 * them are left alone and where the values then live.
 */
#include "platform/inistore.h"
#include "platform/oserror.h"
#include "platform/settingsfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>
#include <limits>

using platform::IniStore;
using platform::SettingsFile;

namespace {

// The settings file is bound to one section when it is constructed, while the store takes the
// section with each call.
const QString Section = QStringLiteral("Settings");

} // namespace

// One object runs all the tests, so m_dir outlives a single test and files in it stay for the
// next. Tests that use it therefore pick names of their own, and those that put special files in
// place create a separate folder.
class TestIniStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Covers an empty start: the file does not exist, and opening it is no error. Scale is written
    // twice, the second time as "settings" and "SCALE". The expected bytes hold one line,
    // Scale=-7, so a match without case replaces the value in place and keeps the first spelling.
    void writesTheExactLayout()
    {
        IniStore store(path("layout.ini"));
        store.writeString(QStringLiteral("Settings"), QStringLiteral("Destination"),
                          QStringLiteral("/home/ü ser/out"));
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5);
        store.writeString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("1"));
        store.writeInteger(QStringLiteral("settings"), QStringLiteral("SCALE"), -7);
        // The writes before this change only the store in memory; this call brings them to the
        // disk.
        store.updateFile();
        QCOMPARE(readFile(path("layout.ini")),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nDestination=/home/\xC3\xBC ser/out\r\n"
                            "Scale=-7\r\n\r\n[Other]\r\nA=1\r\n\r\n"));
    }

    // The second header, [zeta], differs only in case, so its c=3 is joined to the first [Zeta]
    // section and the header is not repeated. The comment line is not carried over into the
    // rewritten file.
    void keepsWhatItDoesNotKnow()
    {
        // Unknown sections and keys survive a rewrite in their order; names
        // match without case, values and line ends of any kind are read.
        QVERIFY(writeFile(path("keep.ini"), "[Zeta]\nb=2\n; a comment\n[Settings]\r\nscale=42\r\n"
                                            "Extra= spaced value \r\n[zeta]\nc=3\n"));
        IniStore store(path("keep.ini"));
        QCOMPARE(store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 42);
        // Reading trims the blanks, yet the rewritten line below still has them: the store keeps
        // the raw text and trims only on the way out.
        QCOMPARE(store.readString(QStringLiteral("SETTINGS"), QStringLiteral("extra"), {}),
                 QStringLiteral("spaced value"));
        QCOMPARE(store.readString(QStringLiteral("Settings"), QStringLiteral("Missing"),
                                  QStringLiteral("def")),
                 QStringLiteral("def"));
        store.writeString(QStringLiteral("Settings"), QStringLiteral("Format"),
                          QStringLiteral("JPG"));
        store.updateFile();
        QCOMPARE(readFile(path("keep.ini")),
                 QByteArray("\xEF\xBB\xBF[Zeta]\r\nb=2\r\nc=3\r\n\r\n[Settings]\r\nscale=42\r\n"
                            "Extra= spaced value \r\nFormat=JPG\r\n\r\n"));
    }

    // Each row is one line placed between the section header and a Scale line, with the key to ask
    // for and the value it must give.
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
        // An empty value is not a missing key: the read must give "" here, not the "default"
        // passed as fallback.
        QTest::newRow("only blanks") << QByteArray("Destination =   ") << "Destination"
                                     << "";
    }

    void handEditedBlanks()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The header has blanks inside its brackets too, and must still be found as Settings and
        // be written back without them.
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
        // Only the key and the sign are compared, since the value may keep its blanks:
        // "ShowPreview = ON" becomes "ShowPreview= ON". Reading the file again below shows that
        // the value still comes out trimmed.
        QVERIFY(written.startsWith("\xEF\xBB\xBF[Settings]\r\n" + key.toUtf8() + '='));
        QVERIFY(written.endsWith("\r\nScale=9\r\n\r\n"));
        IniStore reread(path("blanks.ini"));
        QCOMPARE(reread.readString(QStringLiteral("Settings"), key, QStringLiteral("default")),
                 value);
    }

    void refusesInvalidUtf8()
    {
        QVERIFY(writeFile(path("bad.ini"), "\xEF\xBB\xBF[Settings]\r\nDestination=\xFF\xFE\r\n"));
        // The constructor itself reads the file, so the exception must come from there and no
        // half-filled store is left to use.
        try {
            IniStore store(path("bad.ini"));
            QFAIL("invalid UTF-8 was accepted");
        } catch (const platform::OSError &error) {
            QVERIFY(error.code() != 0);
        }
        // A settings file deletes such a file, starts afresh and writes a
        // new one.
        QVERIFY(writeFile(path("settings.ini"), "[Settings]\r\nScale=\xC3\x28\r\n"));
        // The bytes C3 28 are invalid because C3 must be followed by a continuation byte. The file
        // has to be gone right after construction, before any write, and the default 5 shows that
        // nothing was taken from it.
        SettingsFile settings(path("settings.ini"), Section);
        QVERIFY(!QFile::exists(path("settings.ini")));
        QVERIFY(!settings.isKeptInMemory());
        QCOMPARE(settings.readInteger(QStringLiteral("Scale"), 5), 5);
        // write returns an optional error, so an empty result means there is nothing to report.
        // This form is used throughout the tests below.
        QVERIFY(!settings.write(QStringLiteral("Format"), QStringLiteral("JPG")));
        QCOMPARE(readFile(path("settings.ini")),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nFormat=JPG\r\n\r\n"));
    }

    // A save that fails must lose neither side: the old bytes stay on disk, and the new value
    // stays in the store for another try.
    void failedSaveKeepsTheOldFileAndTheValue()
    {
        const QString folder = path("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/settings.ini");
        QVERIFY(writeFile(file, "\xEF\xBB\xBF[Settings]\r\nScale=5\r\n\r\n"));
        IniStore store(file);
        store.writeInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 9);
        // A folder that cannot take the new file's sibling: replace the
        // folder by a file of the same name after opening.
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(writeFile(folder, "not a folder"));
        QVERIFY_THROWS_EXCEPTION(platform::OSError, store.updateFile());
        QCOMPARE(readFile(folder + QStringLiteral(".moved/settings.ini")),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nScale=5\r\n\r\n"));
        QCOMPARE(store.readInteger(QStringLiteral("Settings"), QStringLiteral("Scale"), 5), 9);
        // With the folder back in its place the same store saves without a new write, so the
        // failed attempt did not drop the pending change.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QFile::rename(folder + QStringLiteral(".moved"), folder));
        store.updateFile();
        QVERIFY(readFile(file).contains("Scale=9\r\n"));
    }

    // What is not a small regular file is never opened for reading, never
    // replaced: its values are the defaults and the store keeps them in
    // memory, saying so at the first write only.
    void specialFilesAreLeftAlone_data()
    {
        // The kind selects what is put at the settings path, and the code is the error expected
        // from each layer. A link is judged by what it leads to, hence ENODEV for both links.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        // Opening a FIFO for reading normally blocks until a writer comes, so a careless open
        // would hang the test instead of failing it.
        QTest::newRow("FIFO") << "fifo" << ENODEV;
        QTest::newRow("link to a FIFO") << "link to fifo" << ENODEV;
        QTest::newRow("link to /dev/zero") << "zero" << ENODEV;
        QTest::newRow("folder") << "folder" << EISDIR;
        QTest::newRow("just above the limit") << "large" << EFBIG;
    }

    void specialFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray large = "[Settings]\r\nScale=7\r\n";
        // The text before the padding is 21 bytes, so limit + 1 - 21 semicolons make the file
        // exactly one byte too large. They form a comment line, which leaves size as the only
        // reason to refuse it.
        large += QByteArray(platform::SettingsFileLimit + 1 - large.size(), ';');
        if (kind == QStringLiteral("fifo"))
            QVERIFY(QFile::rename(fifo, file));
        else if (kind == QStringLiteral("link to fifo"))
            QVERIFY(QFile::link(fifo, file));
        else if (kind == QStringLiteral("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        else if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(file));
        else
            QVERIFY(writeFile(file, large));
        // Taken before the store touches the path, so that the type of the entry can be compared
        // afterwards.
        const QFileInfo before(file);

        QVERIFY(std::get<int>(platform::readSmallFile(file)) == code);
        QVERIFY_THROWS_EXCEPTION(platform::OSError, IniStore{file});
        SettingsFile settings(file, Section);
        QVERIFY(settings.isKeptInMemory());
        // The large file does contain Scale=7, so reading 5 proves that no part of a refused file
        // is used.
        QCOMPARE(settings.readInteger(QStringLiteral("Scale"), 5), 5);
        const std::optional<platform::OSError> failure =
            settings.write(QStringLiteral("Scale"), QStringLiteral("9"));
        QVERIFY(failure);
        QCOMPARE(failure->code(), code);
        // The second write is silent although it does not reach the disk either. The value read
        // next is 9, from memory.
        QVERIFY(!settings.write(QStringLiteral("Format"), QStringLiteral("JPG")));
        QCOMPARE(settings.readInteger(QStringLiteral("Scale"), 5), 9);

        const QFileInfo after(file);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), before.isFile());
        if (kind == QStringLiteral("large"))
            QCOMPARE(readFile(file), large);
        // The FIFO is still a FIFO, not a file put in its place.
        QVERIFY(!QFileInfo(fifo).exists() || !QFileInfo(fifo).isFile());
        // For this kind the pipe itself was renamed to the settings path, so the check of its old
        // name above says nothing and the path is checked here.
        QVERIFY(kind != QStringLiteral("fifo") || !after.isFile());
    }

    // The limit is inclusive: exactly SettingsFileLimit bytes are still read, one more is refused
    // in the test above.
    void aFileAtTheLimitIsRead()
    {
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        QByteArray bytes = "[Settings]\r\nScale=7\r\n";
        bytes += QByteArray(platform::SettingsFileLimit - bytes.size(), ';');
        QVERIFY(writeFile(file, bytes));
        const SettingsFile settings(file, Section);
        QVERIFY(!settings.isKeptInMemory());
        QCOMPARE(settings.readInteger(QStringLiteral("Scale"), 5), 7);
    }

    // A link is written through, or, where links are refused, the file it
    // leads to is never touched.
    void links_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("followed") << true;
        QTest::newRow("refused") << false;
    }

    void links()
    {
        QFETCH(bool, follow);
        const auto links = follow ? SettingsFile::Links::Follow : SettingsFile::Links::Refuse;
        const QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("kept.ini"));
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        const QByteArray original = "\xEF\xBB\xBF[Settings]\r\nScale=7\r\n\r\n";
        QVERIFY(writeFile(target, original));
        QVERIFY(QFile::link(target, file));

        SettingsFile settings(file, Section, links);
        // Refusing a link works like refusing a special file: memory only, the default instead of
        // the target's 7, and an error from the first write.
        QCOMPARE(settings.isKeptInMemory(), !follow);
        QCOMPARE(settings.readInteger(QStringLiteral("Scale"), 5), follow ? 7 : 5);
        QCOMPARE(!settings.write(QStringLiteral("Format"), QStringLiteral("JPG")), follow);
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(readFile(target),
                 follow ? QByteArray("\xEF\xBB\xBF[Settings]\r\nScale=7\r\nFormat=JPG\r\n\r\n")
                        : original);

        // A link put in the file's place after opening is refused the same.
        const QString plain = dir.filePath(QStringLiteral("plain.ini"));
        // Nothing exists at this path yet, so opening succeeds under both policies and the first
        // write creates a regular file. Only then is it swapped for a link, which shows that the
        // policy is applied at each save and not just at opening.
        SettingsFile opened(plain, Section, links);
        QVERIFY(!opened.write(QStringLiteral("Scale"), QStringLiteral("1")));
        QVERIFY(QFile::remove(plain));
        QVERIFY(QFile::link(target, plain));
        QCOMPARE(!opened.write(QStringLiteral("Scale"), QStringLiteral("2")), follow);
        QCOMPARE(readFile(target).contains("Scale=2\r\n"), follow);
    }

    // One report for a run of failed writes; the values go out with the
    // first save that works.
    void failedWritesAreReportedOnce()
    {
        const QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        SettingsFile settings(file, Section);
        QVERIFY(!settings.write(QStringLiteral("Scale"), QStringLiteral("1")));
        QVERIFY(QFile::remove(file));
        // A folder of the same name makes the save fail with EISDIR, and removing it later lets
        // the same object save again.
        QVERIFY(QDir().mkdir(file));
        const std::optional<platform::OSError> first =
            settings.write(QStringLiteral("Scale"), QStringLiteral("2"));
        QVERIFY(first);
        QCOMPARE(first->code(), EISDIR);
        QVERIFY(!settings.write(QStringLiteral("Format"), QStringLiteral("BMP")));
        QVERIFY(!settings.writeInteger(QStringLiteral("Scale"), 3));
        QVERIFY(QDir().rmdir(file));
        // This save works and carries everything from the silent failures: Scale went from 1 to 2
        // to 3 and only the 3 is written, in its old place, followed by Format and Destination in
        // the order they were added.
        QVERIFY(!settings.write(QStringLiteral("Destination"), QStringLiteral("/d")));
        QCOMPARE(readFile(file),
                 QByteArray(
                     "\xEF\xBB\xBF[Settings]\r\nScale=3\r\nFormat=BMP\r\nDestination=/d\r\n\r\n"));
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
        // Hex is taken as 32 bits of two's complement, so all ones are -1. Negating them as in the
        // row further down gives 1.
        QTest::newRow("hex all ones") << "$FFFFFFFF" << -1;
        // Negated as the 32 bits are; the lowest int once overflowed.
        QTest::newRow("negated hex lowest") << "-$80000000" << std::numeric_limits<int>::min();
        QTest::newRow("negated hex all ones") << "-0xFFFFFFFF" << 1;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Decimal text does not wrap: one above the largest int is rejected, while hex may use the
        // top bit.
        QTest::newRow("too large") << "2147483648" << 5;
        QTest::newRow("letters") << "abc" << 5;
        QTest::newRow("trailing garbage") << "12px" << 5;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("bare prefix") << "0x" << 5;
        // Without a prefix the letter is not a digit, so the whole text is rejected rather than
        // read as 1.
        QTest::newRow("decimal with hex digit") << "1a" << 5;
        // U+0663 is a digit by Unicode's rules, but it is not accepted as one here.
        QTest::newRow("arabic digits") << QStringLiteral("\u0663") << 5;
    }

    void integers()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // The parser returns an empty optional for text it rejects, and value_or turns that into
        // 5. No accepted row expects 5, so the two outcomes cannot be confused.
        QCOMPARE(platform::parseIniInteger(text).value_or(5), expected);
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
