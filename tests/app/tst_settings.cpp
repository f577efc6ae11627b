/*
 * Checks which folder settings.ini is kept in, how its values are read, bounded and written back,
 * and what happens when it cannot be written. Every test and data row starts with a new temporary
 * directory, whose "app" folder stands for the program's own, and with the per-user folder
 * removed. Some tests drive WindowSettings directly, others a MainWindow whose messages are
 * recorded, and one runs a copy of the program as a child process. The checks compare whole files
 * or exact CRLF lines, so line endings, key order and untouched bytes count as behaviour.
 */
#include "app/mainwindow.h"
#include "controls.h"
#include "mainwindowfixture.h"
#include "pipeline/batch.h"
#include "platform/folders.h"
#include "platform/oserror.h"
#include "recordingseams.h"
#include "settings/settings.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <memory>

using app::MainWindow;
using settings::StoredChoice;
using settings::WindowSettings;

namespace {

// These two names have to match the ones the window itself uses, since specialFiles() compares
// form->settingsFolder() with perUserFolder(). theProgramEndsWhileItReports() spells the same two
// names out in its paths.
const QString Company = QStringLiteral("KELDARO");
const QString Product = QStringLiteral("Tessaloom");

// Has no [Settings] section, which makes it a file of the user's that must not be taken for ours.
const QByteArray UsersText = "Chapter 1\nIt was a dark night.\n";
// Starts with a UTF-8 byte order mark, uses CRLF and closes with a blank line, the same layout a
// save produces. Scale is 7 because the default is 5, so a test can tell a value that was read
// from one that was not.
const QByteArray UsersSettings = "\xEF\xBB\xBF[Settings]\r\nScale=7\r\n\r\n";

// The closing slash is part of the result: it is compared with what chooseSettingsFolder()
// returns, and file names are appended to it directly.
QString perUserFolder()
{
    return platform::userConfigFolder() + u'/' + Company + u'/' + Product + u'/';
}

// What stands at a path, links not followed: "link", "fifo", "folder",
// "file" or "none".
QString kindAt(const QString &path)
{
    // lstat() describes the link itself, so a link to nothing still counts as "link".
    // QFile::exists() follows links and would report such a path as missing.
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    // Whatever is not a link, FIFO or folder ends up as "file", devices included.
    return S_ISDIR(status.st_mode) ? QStringLiteral("folder") : QStringLiteral("file");
}

// A choice of batchChoices() by its key in settings.ini, as text.
QString choiceText(const pipeline::BatchChoices &choices, const QString &key)
{
    // Switches are spelled as settings.ini spells them, so a row's expected value can be the text
    // of its line.
    const auto on = [](bool value) { return value ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    if (key == u"Scale")
        return QString::number(choices.scale);
    if (key == u"BlockSize")
        return QString::number(choices.blockSize);
    if (key == u"Quality")
        return QString::number(choices.quality);
    if (key == u"Format")
        return choices.format;
    if (key == u"Destination")
        return choices.destination;
    if (key == u"NamePattern")
        return choices.namePattern;
    if (key == u"KeepStructure")
        return on(choices.keepsFolderStructure);
    if (key == u"TakenNames")
        return choices.takenNames == pipeline::TakenNames::Skip ? QStringLiteral("SKIP")
                                                                : QStringLiteral("NUMBER");
    return {};
}

// Returns a reference into sources, which has to outlive it. A key without a branch of its own
// falls through to takenNames, so a new key needs a branch both here and in choiceText().
const settings::StoredChoice &storedChoice(const settings::StoredChoices &sources,
                                           const QString &key)
{
    if (key == u"Scale")
        return sources.scale;
    if (key == u"BlockSize")
        return sources.blockSize;
    if (key == u"Quality")
        return sources.quality;
    if (key == u"Format")
        return sources.format;
    if (key == u"Destination")
        return sources.destination;
    if (key == u"NamePattern")
        return sources.namePattern;
    if (key == u"KeepStructure")
        return sources.keepsFolderStructure;
    return sources.takenNames;
}

} // namespace

// Lets the enum be a test data column: addColumn() and QFETCH need its metatype. The macro has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(settings::StoredChoice::Source)

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The window reports through this object and the tests count its messages afterwards. As a
    // member it outlives the forms, which are locals of the test functions.
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;

    // Only builds the path inside the temporary directory; nothing is created, so tests make the
    // folders they need themselves.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString appFolder() const { return path(QStringLiteral("app")); }

    // The window picks its settings folder and reads its settings as it is made, so a test has to
    // put its files in place before calling this.
    std::unique_ptr<MainWindow> makeForm()
    {
        return std::make_unique<MainWindow>(
            app::AppEnvironment{appFolder(), QStringLiteral(TESSALOOM_EXE), m_dialogs, m_shell});
    }

private Q_SLOTS:
    // Runs once before the first init(), so test mode is on before any per-user folder is looked
    // up or deleted. In that mode QStandardPaths gives locations apart from the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Assigning the new directory destroys the previous one, and QTemporaryDir then deletes
        // its contents. Qt Test calls init() before each data row too, so rows share no files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(appFolder()));
        // Message counts are compared with exact numbers, so those of the test before must not
        // remain.
        m_dialogs = {};
        // cleanup() removes this folder as well, but a run that was broken off never gets there
        // and would leave its settings for the next one.
        QDir(perUserFolder()).removeRecursively();
    }
    void cleanup() { QDir(perUserFolder()).removeRecursively(); }

    void settingsFolder()
    {
        const QString appFolder = path(QStringLiteral("probe"));
        QVERIFY(QDir().mkpath(appFolder));
        // A writable folder without the "installed" marker is chosen itself, returned with a slash
        // added. The next check shows that the chk.tmp used to probe it is gone again.
        QCOMPARE(settings::chooseSettingsFolder(appFolder, Company, Product), appFolder + u'/');
        QVERIFY(!QFile::exists(appFolder + QStringLiteral("/chk.tmp")));

        // A probe file left behind makes the folder count as not writable.
        QVERIFY(writeFile(appFolder + QStringLiteral("/chk.tmp"), "x"));
        QVERIFY(!platform::isFolderWritable(appFolder));
        const QString fallback = settings::chooseSettingsFolder(appFolder, Company, Product);
        QCOMPARE(fallback, perUserFolder());
        // init() removed this folder, so its being there shows that chooseSettingsFolder() creates
        // the fallback it returns.
        QVERIFY(QFileInfo(fallback).isDir());
        QVERIFY(!platform::isFolderWritable(path(QStringLiteral("no such folder"))));

        // An installed copy keeps its folder untouched, even for a user who
        // may write there.
        const QString installed = path(QStringLiteral("lib/tessaloom"));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(writeFile(installed + QStringLiteral("/installed"), "x"));
        QCOMPARE(settings::chooseSettingsFolder(installed, Company, Product), fallback);
        // Finding the marker alone shows that neither a settings file nor a probe file was left in
        // the folder.
        QCOMPARE(QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("installed")});
    }

    // What lies at settings.ini beside the program decides whether the
    // settings stay there; what is not ours is left byte for byte.
    void besideTheProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("beside"); // else in the per-user folder
        QTest::addColumn<int>("scale");   // as read at start

        // In every row 7 can only come from UsersSettings and 5 is the default. A link is refused
        // whatever it points to, even a good settings file, which is why the second row still
        // expects 5.
        QTest::newRow("link to a text file") << "link to text" << false << 5;
        QTest::newRow("link to a settings file") << "link to settings" << false << 5;
        QTest::newRow("link to nothing") << "dangling link" << false << 5;
        QTest::newRow("a text file") << "text" << false << 5;
        QTest::newRow("a settings file") << "settings" << true << 7;
        // An empty file counts as ours while a text file does not: there is nothing in it to lose,
        // so the settings stay beside the program.
        QTest::newRow("an empty file") << "empty" << true << 5;
        QTest::newRow("none") << "none" << true << 5;
        QTest::newRow("a folder") << "folder" << false << 5;
    }

    void besideTheProgram()
    {
        QFETCH(QString, kind);
        QFETCH(bool, beside);
        QFETCH(int, scale);
        const QString besideFile = appFolder() + QStringLiteral("/settings.ini");
        const QString thesis = path(QStringLiteral("thesis.txt"));
        const QString linkedSettings = path(QStringLiteral("mine/settings.ini"));
        QVERIFY(writeFile(thesis, UsersText));
        QVERIFY(QDir().mkpath(path(QStringLiteral("mine"))));
        QVERIFY(writeFile(linkedSettings, UsersSettings));
        // The kind "none" has no branch here and leaves the path free.
        if (kind == QStringLiteral("link to text"))
            QVERIFY(QFile::link(thesis, besideFile));
        else if (kind == QStringLiteral("link to settings"))
            QVERIFY(QFile::link(linkedSettings, besideFile));
        else if (kind == QStringLiteral("dangling link"))
            QVERIFY(QFile::link(path(QStringLiteral("gone.ini")), besideFile));
        else if (kind == QStringLiteral("text"))
            QVERIFY(writeFile(besideFile, UsersText));
        else if (kind == QStringLiteral("settings"))
            QVERIFY(writeFile(besideFile, UsersSettings));
        else if (kind == QStringLiteral("empty"))
            QVERIFY(writeFile(besideFile, {}));
        else if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(besideFile));
        // Has to be taken before chooseSettingsFolder(), the first call that could change what
        // stands there.
        const QString kindBefore = kindAt(besideFile);

        const QString folder = settings::chooseSettingsFolder(appFolder(), Company, Product);
        QCOMPARE(folder, beside ? appFolder() + u'/' : perUserFolder());
        {
            // The object lives in a block of its own, so it is gone before the file is read back
            // and the checks do not depend on when it writes.
            WindowSettings settings(folder);
            QCOMPARE(settings.scale(), scale);
            settings.setDestination(QStringLiteral("/dest"));
        }
        const QByteArray written = readFile(folder + QStringLiteral("settings.ini"));
        QVERIFY2(written.contains("Destination=/dest\r\n"), written.constData());
        // The line survives the save only where UsersSettings was the file read. In the other rows
        // the scale is 5 and no Scale=7 may turn up, not even from the file behind the link.
        QCOMPARE(written.contains("Scale=7\r\n"), scale == 7);

        // The user's own files are as they were, and so is what stood
        // beside the program when the settings went elsewhere.
        QCOMPARE(readFile(thesis), UsersText);
        QCOMPARE(readFile(linkedSettings), UsersSettings);
        // Where the settings stay beside the program a regular file is expected at the end, also
        // in the "none" row, where kindBefore is "none".
        QCOMPARE(kindAt(besideFile), beside ? QStringLiteral("file") : kindBefore);
        if (kind == QStringLiteral("text"))
            QCOMPARE(readFile(besideFile), UsersText);
        // Writing through the dangling link would have created its target.
        QVERIFY(!QFile::exists(path(QStringLiteral("gone.ini"))));
    }

    // The per-user file may be a link, as people keep their configuration
    // files: it is read and written through.
    void perUserLinkIsWrittenThrough()
    {
        // The marker sends the settings to the per-user folder although the program's folder is
        // writable.
        QVERIFY(writeFile(appFolder() + QStringLiteral("/installed"), "x"));
        // Has to come before the link is made, because this call creates the folder the link goes
        // into.
        const QString folder = settings::chooseSettingsFolder(appFolder(), Company, Product);
        QCOMPARE(folder, perUserFolder());
        const QString kept = path(QStringLiteral("dotfiles/tessaloom.ini"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("dotfiles"))));
        QVERIFY(writeFile(kept, UsersSettings));
        QVERIFY(QFile::link(kept, folder + QStringLiteral("settings.ini")));
        {
            WindowSettings settings(folder);
            QCOMPARE(settings.scale(), 7);
            settings.setFormat(QStringLiteral("JPG"));
        }
        // A save that put a new file in place by renaming it would turn the link into a regular
        // file and leave the linked one behind the times.
        QCOMPARE(kindAt(folder + QStringLiteral("settings.ini")), QStringLiteral("link"));
        // The new key goes after the last one and before the closing blank line; the Scale line
        // stays where it was.
        QCOMPARE(readFile(kept),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nScale=7\r\nFormat=JPG\r\n\r\n"));
    }

    // "Parallel" against the conversions a batch runs at once: never more
    // than the cores.
    void parallel_data()
    {
        // The ceiling the rows expect, at least 1. With 8 cores, Parallel=8 gives 8, and both 9
        // and 1000 give 8 as well; with a single core even Parallel=2 gives 1.
        const int cores = std::max(1, QThread::idealThreadCount());
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("atOnce");

        // A missing, zero, negative or unreadable value sets no limit of its own, so the batch
        // uses all the cores.
        QTest::newRow("absent") << QByteArray() << cores;
        QTest::newRow("0") << QByteArray("Parallel=0") << cores;
        QTest::newRow("-3") << QByteArray("Parallel=-3") << cores;
        QTest::newRow("x") << QByteArray("Parallel=x") << cores;
        QTest::newRow("1") << QByteArray("Parallel=1") << 1;
        QTest::newRow("2") << QByteArray("Parallel=2") << std::min(2, cores);
        QTest::newRow("cores") << "Parallel=" + QByteArray::number(cores) << cores;
        QTest::newRow("cores + 1") << "Parallel=" + QByteArray::number(cores + 1) << cores;
        QTest::newRow("1000") << QByteArray("Parallel=1000") << cores;
    }

    void parallel()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, atOnce);
        QVERIFY(writeFile(appFolder() + QStringLiteral("/settings.ini"),
                          "[Settings]\r\n" + line + "\r\n"));
        const WindowSettings settings(appFolder() + u'/');
        // settings.parallel() alone is not checked, as the limit only takes shape together with
        // the thread count.
        QCOMPARE(pipeline::conversionsAtOnce(settings.parallel(), QThread::idealThreadCount()),
                 atOnce);
    }

    // A batch's choices as settings.ini holds them, each as a batch takes
    // it, and whether it is the file's, the file's put back in range, or
    // the default.
    void batchChoicesFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("choice"); // the key the row looks at
        QTest::addColumn<QString>("value");  // as choiceText() gives it; {desktop}
        QTest::addColumn<StoredChoice::Source>("source");
        using S = StoredChoice::Source;
        // Default means that the file gave nothing usable, Bounded that its number was moved to
        // the nearest limit, and Read that it was taken as it stands.
        QTest::newRow("no such key") << QByteArray() << "Scale"
                                     << "5" << S::Default;
        QTest::newRow("scale") << QByteArray("Scale=10") << "Scale"
                               << "10" << S::Read;
        QTest::newRow("scale 0") << QByteArray("Scale=0") << "Scale"
                                 << "1" << S::Bounded;
        QTest::newRow("scale 150") << QByteArray("Scale=150") << "Scale"
                                   << "100" << S::Bounded;
        // Too large for a 32-bit int, so it counts as unreadable and gives the default 5, whereas
        // 150 is a number out of range and becomes 100.
        QTest::newRow("scale beyond a number") << QByteArray("Scale=99999999999") << "Scale"
                                               << "5" << S::Default;
        QTest::newRow("scale not a number") << QByteArray("Scale=x") << "Scale"
                                            << "5" << S::Default;
        QTest::newRow("blocks") << QByteArray("BlockSize=8") << "BlockSize"
                                << "8" << S::Read;
        QTest::newRow("blocks 201") << QByteArray("BlockSize=201") << "BlockSize"
                                    << "200" << S::Bounded;
        QTest::newRow("blocks below 0") << QByteArray("BlockSize=-3") << "BlockSize"
                                        << "0" << S::Bounded;
        QTest::newRow("format") << QByteArray("Format=WEBP") << "Format"
                                << "WEBP" << S::Read;
        QTest::newRow("no format") << QByteArray("Format=EXE") << "Format"
                                   << "PNG" << S::Default;
        // The window lists its formats in capitals.
        QTest::newRow("format in lower case") << QByteArray("Format=jpg") << "Format"
                                              << "PNG" << S::Default;
        QTest::newRow("quality") << QByteArray("Quality=20") << "Quality"
                                 << "20" << S::Read;
        // Unlike a scale of 0, which is raised to 1, a quality of 0 is not bounded but replaced by
        // the default 90.
        QTest::newRow("quality 0") << QByteArray("Quality=0") << "Quality"
                                   << "90" << S::Default;
        // The tilde comes back as written; reading the choices does not expand it.
        QTest::newRow("destination") << QByteArray("Destination=~/x") << "Destination"
                                     << "~/x" << S::Read;
        // A key with nothing after the equals sign gives the default, just as a missing key does.
        QTest::newRow("empty destination") << QByteArray("Destination=") << "Destination"
                                           << "{desktop}" << S::Default;
        QTest::newRow("skip") << QByteArray("TakenNames=SKIP") << "TakenNames"
                              << "SKIP" << S::Read;
        QTest::newRow("structure off") << QByteArray("KeepStructure=OFF") << "KeepStructure"
                                       << "OFF" << S::Read;
        QTest::newRow("structure on, unsaid") << QByteArray() << "KeepStructure"
                                              << "ON" << S::Default;
        QTest::newRow("name pattern") << QByteArray("NamePattern={name}_anon") << "NamePattern"
                                      << "{name}_anon" << S::Read;
    }
    void batchChoicesFromTheFile()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, choice);
        QFETCH(QString, value);
        QFETCH(StoredChoice::Source, source);
        QVERIFY(writeFile(appFolder() + QStringLiteral("/settings.ini"),
                          "[Settings]\r\n" + line + "\r\n"));
        const WindowSettings settings(appFolder() + u'/');
        settings::StoredChoices sources;
        // Fills sources with where each choice came from, next to the values it returns. Callers
        // that need only the values leave the argument out.
        const pipeline::BatchChoices choices = settings.batchChoices(&sources);
        // The desktop folder differs between machines, so the row holds a placeholder that is
        // filled in here. Other braces, such as those in {name}_anon, are left alone.
        QCOMPARE(choiceText(choices, choice),
                 QString(value).replace(QStringLiteral("{desktop}"), platform::desktopFolder()));
        const settings::StoredChoice &from = storedChoice(sources, choice);
        QCOMPARE(from.source, source);
        // The file's own text, where it holds the key.
        QCOMPARE(from.stored, QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
        // What the file does not keep stays as nobody chose it.
        QCOMPARE(choices.effect, pipeline::BatchChoices().effect);
        QVERIFY(choices.regions.isEmpty() && !choices.faces);
    }

    // The choices go back into settings.ini under the keys the window
    // writes, and come out as they went in; those that did not change are
    // not written, so an untouched file stays byte for byte.
    void batchChoicesRoundTrip()
    {
        const QString file = appFolder() + QStringLiteral("/settings.ini");
        // Format=EXE reads as the default and Scale=150 as 100, so neither choice equals its text
        // in the file. Storing them back must still write nothing, which means that a change is
        // judged against the value as read.
        const QByteArray odd = "\xEF\xBB\xBF[Settings]\r\nFormat=EXE\r\nScale=150\r\n"
                               "Other=kept\r\n\r\n";
        QVERIFY(writeFile(file, odd));
        {
            WindowSettings settings(appFolder() + u'/');
            settings.storeBatchChoices(settings.batchChoices());
        }
        QCOMPARE(readFile(file), odd);

        // Designated initializers have to follow the order in which BatchChoices declares its
        // members. Those left out keep their defaults, as the comparison with the choices read
        // back requires.
        const pipeline::BatchChoices changed{.scale = 12,
                                             .blockSize = 30,
                                             .format = QStringLiteral("JPG"),
                                             .quality = 70,
                                             .destination = QStringLiteral("/pictures/out"),
                                             .keepsCameraInformation = true,
                                             .keepsFolderStructure = false,
                                             .namePattern = QStringLiteral("{name}_anon"),
                                             .takenNames = pipeline::TakenNames::Skip};
        {
            WindowSettings settings(appFolder() + u'/');
            settings.storeBatchChoices(changed);
        }
        // A new object has nothing in memory, so what it returns comes from the file just written.
        QCOMPARE(WindowSettings(appFolder() + u'/').batchChoices(), changed);
        // Keys already in the file are replaced on their own lines, an unknown key such as Other
        // is kept, and new keys are added before the closing blank line. keepsCameraInformation is
        // stored as KeepMetadata.
        QCOMPARE(readFile(file),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nFormat=JPG\r\nScale=12\r\nOther=kept\r\n"
                            "Destination=/pictures/out\r\nBlockSize=30\r\nQuality=70\r\n"
                            "KeepMetadata=ON\r\nKeepStructure=OFF\r\n"
                            "NamePattern={name}_anon\r\nTakenNames=SKIP\r\n\r\n"));
    }

    // A file that cannot be written (beside the program, a link is never
    // written through): every changed choice is kept all the same, for the
    // next save that works, and the failure is said once.
    void batchChoicesKeptWhenTheFileFails()
    {
        const QString elsewhere = path(QStringLiteral("elsewhere.ini"));
        QVERIFY(writeFile(elsewhere, UsersSettings));
        QVERIFY(QFile::link(elsewhere, appFolder() + QStringLiteral("/settings.ini")));
        // Built on the program's folder directly, because chooseSettingsFolder() would see the
        // link and go to the per-user folder instead.
        WindowSettings settings(appFolder() + u'/');
        pipeline::BatchChoices changed = settings.batchChoices();
        changed.scale = 12;
        changed.namePattern = QStringLiteral("{n}");
        changed.takenNames = pipeline::TakenNames::Skip;
        // Three choices change at once, and the next check expects all three, so a failed write
        // must not stop the rest from being kept.
        QVERIFY_THROWS_EXCEPTION(platform::OSError, settings.storeBatchChoices(changed));
        QCOMPARE(settings.batchChoices(), changed);
        changed.quality = 70;
        // The file still cannot be written, but this time nothing may be thrown: an exception here
        // would fail the test.
        settings.storeBatchChoices(changed);
        QCOMPARE(settings.batchChoices(), changed);
        QCOMPARE(readFile(elsewhere), UsersSettings);
    }

    // Something that is not a settings file where the per-user one goes:
    // the window opens as usual on the defaults, keeps its settings in
    // memory, says so once, and leaves the thing alone.
    void specialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than a settings file can be") << "large";
        QTest::newRow("read-only") << "read-only";
    }

    void specialFiles()
    {
        QFETCH(QString, kind);
        QVERIFY(writeFile(appFolder() + QStringLiteral("/installed"), "x"));
        QVERIFY(QDir().mkpath(perUserFolder()));
        const QString file = perUserFolder() + QStringLiteral("settings.ini");
        // Begins like a good settings file, so its size of just over 2 MiB is what sets it apart.
        const QByteArray large = UsersSettings + QByteArray(2 * 1024 * 1024, 'x');
        // Nobody ever writes to this FIFO, so a plain blocking open for reading would wait for
        // ever. Opening /dev/zero works, but reading it to the end never finishes.
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == QStringLiteral("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        else if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(file));
        else if (kind == QStringLiteral("large"))
            QVERIFY(writeFile(file, large));
        else {
            QVERIFY(writeFile(file, UsersSettings));
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        }
        // For /dev/zero this is "link", as kindAt() does not follow it.
        const QString kindBefore = kindAt(file);

        const auto form = makeForm();
        QCOMPARE(form->settingsFolder(), perUserFolder());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const MainWindowControls ui(form.get());
        // Typed one character at a time, so the text changes eight times, and the slider adds two
        // more changes. One message in all shows that later failures stay silent.
        QTest::keyClicks(ui.destinationEdit, QStringLiteral("/tmp/abc"));
        ui.scaleSlider->setValue(12);
        ui.scaleSlider->setValue(13);
        // The window works on with what was set.
        QCOMPARE(ui.scaleSpin->value(), 13);
        // The keys are typed into a field that may already hold the default destination, so only
        // the end of the text is compared.
        QVERIFY(ui.destinationEdit->text().endsWith(QStringLiteral("/tmp/abc")));

        QCOMPARE(kindAt(file), kindBefore);
        if (kind == QStringLiteral("read-only")) {
            // Only a user who may write anyway (root) gets it written, and
            // then nothing is reported.
            const bool written = readFile(file) != UsersSettings;
            // Permission bits do not hold root back, so the expected count follows from whether
            // the file has changed.
            QCOMPARE(m_dialogs.messages.size(), written ? 0 : 1);
            QCOMPARE(ui.scaleSpin->value(), 13);
            if (written)
                QVERIFY(readFile(file).contains("Scale=13\r\n"));
            return;
        }
        // The remaining kinds cannot be written even by root, so exactly one message is expected.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().caption, QStringLiteral("ERROR"));
        QVERIFY(
            m_dialogs.messages.first().text.startsWith(QStringLiteral("System Error.  Code: ")));
        if (kind == QStringLiteral("large"))
            QCOMPARE(readFile(file), large);
    }

    // The program itself, with a FIFO for its settings: it starts, reports
    // once, and a request to end ends it while that report is up.
    void theProgramEndsWhileItReports()
    {
        const QString home = path(QStringLiteral("home"));
        const QString config = path(QStringLiteral("config"));
        const QString installed = path(QStringLiteral("installed"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/KELDARO/Tessaloom")));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(QDir().mkpath(home));
        // The folder also serves as XDG_RUNTIME_DIR below, which has to be accessible to its owner
        // alone.
        QVERIFY(
            QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString program = installed + QStringLiteral("/tessaloom");
        // The program is copied so that the "installed" marker can lie beside it without touching
        // the build folder.
        QVERIFY(QFile::copy(QStringLiteral(TESSALOOM_EXE), program));
        QVERIFY(writeFile(installed + QStringLiteral("/installed"), "x"));
        const QString fifo = config + QStringLiteral("/KELDARO/Tessaloom/settings.ini");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Test mode holds only for the process that sets it, so the child is kept away from the
        // real configuration through its environment. The offscreen platform lets it run without a
        // display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY(process.waitForStarted(30000));
        // The update check stores its day about a second after the window
        // opens: the program is past its start by then, box and all.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(config + QStringLiteral("/KELDARO")).entryList({"*.ini"}, QDir::Files).isEmpty(),
            60000);
        QCOMPARE(process.state(), QProcess::Running);
        // Sends SIGTERM on Unix, which the program has to turn into an orderly end although a
        // message box is open.
        process.terminate();
        const bool ended = process.waitForFinished(60000);
        // The child is killed before the result is checked, since a failing QVERIFY returns at
        // once and would leave it running.
        if (!ended) {
            process.kill();
            process.waitForFinished(30000);
        }
        QVERIFY(ended);
        // A process that SIGTERM itself had ended would show as CrashExit, so NormalExit means
        // that the program handled the request and left by its own exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kindAt(fifo), QStringLiteral("fifo"));
    }

    // A file that cannot be written is reported at the first change only;
    // once it can be written again, everything set meanwhile goes out.
    void aFailedSaveIsReportedOnce()
    {
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        const QString file = appFolder() + QStringLiteral("/settings.ini");
        QCOMPARE(form->settingsFolder(), appFolder() + u'/');
        // That the removal succeeds also shows that the file is there once the window is made.
        QVERIFY(QFile::remove(file));
        // A folder under the file's name makes every save fail, for root as well, which taking
        // away write permission would not do.
        QVERIFY(QDir().mkdir(file));

        ui.destinationEdit->clear();
        QTest::keyClicks(ui.destinationEdit, QStringLiteral("/out"));
        for (int scale = 20; scale < 30; ++scale)
            ui.scaleSlider->setValue(scale);
        // Clearing the field, typing four characters and moving the slider ten times give a single
        // message.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(
            m_dialogs.messages.first().text.startsWith(QStringLiteral("System Error.  Code: ")));

        // rmdir() removes only an empty folder, so this also shows that the failed saves left
        // nothing inside it.
        QVERIFY(QDir().rmdir(file));
        // Only the scale changes now, yet the destination typed during the failures has to reach
        // the file with it, and the save that works adds no message.
        ui.scaleSlider->setValue(30);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray written = readFile(file);
        QVERIFY2(written.contains("Destination=/out\r\n"), written.constData());
        QVERIFY2(written.contains("Scale=30\r\n"), written.constData());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
