/*
 * Tests the update check from its single rules up to the menu item in the main window. A run takes
 * an UpdateCheckSetup, asks a test server for the latest version and keeps the date, a count, the
 * version and the scrambled link in an ini file; the tests compare the UpdateCheckResult, the
 * server's requests and that file. What one run hands to the next goes through the file, so the
 * helpers open it anew each time. The date comes from a member instead of the clock, which lets a
 * test move on to the next day.
 */
#include "platform/inistore.h"
#include "testfiles.h"
#include "testsite.h"
#include "web/updatecheck.h"
#include "web/updatenotice.h"
#include "web/updatenotifications.h"
#include "web/updaterules.h"
#include "web/updatestore.h"

#include "recordingseams.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace web;

namespace {

// The title goes out as appname and also decides the name of the store. Runs derive that name with
// updateStoreFileName, while storePath() uses the fixed one below, so a change in the derivation
// shows up as values that cannot be found.
const QString Title = QStringLiteral("KELDARO - Tessaloom");
// The MD5 of Title, worked out apart from the program.
const QString StoreName = QStringLiteral("3319140B8BF1E12F9C7E2F43D4FB3A23.ini");

// Builds a reply that passes the rules: version, link, notes and result on lines of their own, in
// this order. Several rows of replyRules alter it by replacing exact pieces such as "<result>1",
// so a change of the text here can leave those replacements without effect.
QByteArray versionReply(const QByteArray &version, const QByteArray &url = "https://dl.example/x")
{
    return "<version>" + version + "</version>\r\n<url>" + url +
           "</url>\r\n<notes>n</notes>\r\n"
           "<result>1</result>\r\n";
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    // Replaced by init(), which deletes the folder of the test before.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Read by the setup's today function at the time of the check, so changing it also affects
    // setups that already exist. It is not reset by init().
    QDate m_today{2026, 3, 14};

    // The store folder is named but not created here: creating it is left to the store, and
    // unusableStoreStillChecks puts a plain file in its place. The today function holds a pointer
    // to this object, and the post function accepts the test certificates.
    UpdateCheckSetup setupFor(const QString &host)
    {
        UpdateCheckSetup setup;
        setup.title = Title;
        setup.version = QStringLiteral("2.1");
        setup.host = host;
        setup.storeFolder = m_folder->filePath(QStringLiteral("KELDARO"));
        setup.post = trustingPost(m_certificates);
        setup.today = [this] { return m_today; };
        setup.timeoutMs = 5000;
        return setup;
    }
    QString storePath() const
    {
        return QDir(m_folder->filePath(QStringLiteral("KELDARO"))).filePath(StoreName);
    }
    // Opens a new store for each run, as a newly started program would, so a run knows of earlier
    // ones only what the file tells it.
    UpdateCheckResult checkOnce(const UpdateCheckSetup &setup)
    {
        UpdateStore store(setup.storeFolder, updateStoreFileName(setup.title));
        return runUpdateCheck(setup, store);
    }
    platform::IniStore storedValues() const { return platform::IniStore(storePath()); }
    QString stored(const QString &name) const
    {
        return storedValues().readString(QStringLiteral("Settings"), name,
                                         QStringLiteral("<none>"));
    }
    // Prepares a setting before the run. A failing QVERIFY leaves this helper but not the test
    // that called it, which goes on although it is already marked as failed.
    void store(const QString &name, const QString &value)
    {
        UpdateStore updateStore(m_folder->filePath(QStringLiteral("KELDARO")), StoreName);
        QVERIFY(updateStore.writeText(name, value));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error()));
        // The date of the last check is stored in the short format of the default locale. Fixing
        // that locale keeps the text the same on each machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Qt Test calls this before each data row as well, so no row finds settings left by another.
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    void versionRule_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("announced");
        // Versions are not decimal numbers: read as such, 2.10 and 2.1 would be equal. The
        // installed version is 2.1 in all these rows.
        QTest::newRow("2.10 is not 2.1") << QStringLiteral("2.10") << true;
        QTest::newRow("the same") << QStringLiteral("2.1") << false;
        // The rule asks whether the version differs, not whether it is higher, so 1.9 is announced
        // to a program at 2.1.
        QTest::newRow("a lower one counts") << QStringLiteral("1.9") << true;
        QTest::newRow("letters") << QStringLiteral("2.2beta") << false;
        QTest::newRow("blank inside") << QStringLiteral("2. 2") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only dots") << QStringLiteral("..") << false;
        // 99999999999 does not fit into 32 bits, whose largest signed value is 2147483647. Such a
        // version is turned down, like one that holds letters or blanks.
        QTest::newRow("beyond an integer") << QStringLiteral("99999999999.1") << false;
    }
    void versionRule()
    {
        QFETCH(QString, latest);
        QFETCH(bool, announced);
        QCOMPARE(isAnnouncedVersion(latest, QStringLiteral("2.1")), announced);
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("link") << QStringLiteral("https://keldaro.example/download/tessaloom.exe");
        QTest::newRow("non-ASCII") << QStringLiteral("https://ex.example/ürün/日本?q=ç&x=✓");
        QTest::newRow("empty") << QString();
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, text);
        const QString stored = scrambleText(text);
        // Capital hex digits in pairs; the star lets the empty text through.
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})*$")).match(stored).hasMatch());
        // Two digits for each UTF-8 byte, not for each character: ü takes two bytes and so four
        // digits, 日 takes three bytes and so six.
        QCOMPARE(stored.size(), text.toUtf8().size() * 2);
        // The result must differ from the plain hex form of the text. The empty text is left out
        // because both forms are empty there.
        if (!text.isEmpty())
            QVERIFY(stored != QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        QCOMPARE(unscrambleText(stored), text);
        // Writing uses capitals, but reading takes small letters too.
        QCOMPARE(unscrambleText(stored.toLower()), text);
        // An odd last digit is ignored.
        QCOMPARE(unscrambleText(stored + QLatin1Char('7')), text);
    }

    void nonHexStoredLinkReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters") << QStringLiteral("https://plain.example/");
        // Qt's number parsing takes "+1" and "1 " as 1, so pairs read that way would let this row
        // and the next through. One bad pair empties the whole text, although the AB after it is
        // valid.
        QTest::newRow("sign") << QStringLiteral("+1AB");
        QTest::newRow("blank") << QStringLiteral("1 AB");
    }
    void nonHexStoredLinkReadsEmpty()
    {
        QFETCH(QString, stored);
        QCOMPARE(unscrambleText(stored), QString());
        // Through the store, with the check switched off.
        store(QStringLiteral("CurrentURL"), stored);
        // With 0 no server is asked, so a link in the result could come from nowhere but the
        // store. The address merely fills the setup.
        store(QStringLiteral("ShowUpdate"), QStringLiteral("0"));
        QCOMPARE(checkOnce(setupFor(QStringLiteral("127.0.0.1:1"))).downloadUrl, QString());
    }

    void operatingSystemText_data()
    {
        QTest::addColumn<int>("servicePack");
        QTest::addColumn<bool>("is64Bit");
        QTest::addColumn<QString>("text");
        // A service pack of 0 leaves the phrase out altogether; any text for it would stand
        // between the name and the bracket, as in the next row.
        QTest::newRow("plain") << 0 << true
                               << QStringLiteral(
                                      "Debian 12 (Version 12.0, Build 7, 64-bit Edition)");
        QTest::newRow("service pack")
            << 3 << false
            << QStringLiteral("Debian 12 Service Pack 3 (Version 12.0, Build 7, 32-bit Edition)");
    }
    void operatingSystemText()
    {
        QFETCH(int, servicePack);
        QFETCH(bool, is64Bit);
        QFETCH(QString, text);
        QCOMPARE(formatOperatingSystem(QStringLiteral("Debian 12"), 12, 0, 7, servicePack, is64Bit),
                 text);
    }

    void localeNames()
    {
        QCOMPARE(localeName(QLocale(QLocale::Turkish, QLocale::Turkey)), QStringLiteral("tr-TR"));
        // The C locale has no language to name, so a fixed placeholder stands in for it. The
        // pattern in asksTheSiteAndKeepsTheAnswer allows the same one.
        QCOMPARE(localeName(QLocale::c()), QStringLiteral("xx"));
    }

    void asksTheSiteAndKeepsTheAnswer()
    {
        // The server has a certificate that the setup accepts, so the https try succeeds and one
        // request is all it may see.
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10", "https://dl.example/tessaloom-2.10.exe"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        QVERIFY2(!result.failed, qPrintable(result.log));
        QVERIFY(result.updateAvailable);
        QCOMPARE(result.latestVersion, QStringLiteral("2.10"));
        QCOMPARE(result.downloadUrl, QStringLiteral("https://dl.example/tessaloom-2.10.exe"));

        QCOMPARE(site.requests.size(), 1);
        const ReceivedRequest &request = site.requests.first();
        QCOMPARE(request.path, QByteArray("/php/check2.php"));
        const FormFields fields = request.fields();
        // The count is checked before at() is used below, and it also catches an extra field. The
        // first three have known values; the last two depend on the machine and are matched by
        // their form.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fieldLines(fields.mid(0, 3)),
                 (QStringList{QStringLiteral("cmd=check"), QStringLiteral("appname=") + Title,
                              QStringLiteral("version=2.1")}));
        QCOMPARE(fields.at(3).name, QStringLiteral("os"));
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^.+ \\(Version \\d+\\.\\d+, Build \\d+, (32|64)-bit Edition\\)$"))
                .match(fields.at(3).value)
                .hasMatch(),
            qPrintable(fields.at(3).value));
        QCOMPARE(fields.at(4).name, QStringLiteral("local"));
        QVERIFY2(QRegularExpression(QStringLiteral("^([a-z]{2,3}(-[A-Za-z0-9]+)*|xx)$"))
                     .match(fields.at(4).value)
                     .hasMatch(),
                 qPrintable(fields.at(4).value));

        // The store: the maker's folder, named by the title's digest.
        const QByteArray file = readFile(storePath());
        // The file starts with the UTF-8 byte order mark, followed directly by the section line
        // with a CR LF ending.
        QVERIFY2(file.startsWith("\xEF\xBB\xBF[Settings]\r\n"), file.constData());
        QCOMPARE(stored(QStringLiteral("LastUpdateCheck")),
                 QLocale().toString(m_today, QLocale::ShortFormat));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), QStringLiteral("2.10"));
        QCOMPARE(unscrambleText(stored(QStringLiteral("CurrentURL"))), result.downloadUrl);
        // The link must not stand in the file in clear; the line above has shown that it can still
        // be recovered.
        QVERIFY(!file.contains("dl.example"));
    }

    void dailySchedule()
    {
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10"));
        const UpdateCheckSetup setup = setupFor(site.host());
        struct Run
        {
            bool contact;
            bool notice;
        };
        // One entry for each run on the same day. Runs 1 to 3 ask and notify, runs 4 and 5 still
        // ask but stay quiet, and from run 6 on the server is left alone.
        const Run runs[] = {{true, true},  {true, true},   {true, true},  {true, false},
                            {true, false}, {false, false}, {false, false}};
        for (int i = 0; i < int(std::size(runs)); ++i) {
            // The server's list keeps growing over the runs, so contact shows as growth and not as
            // a fixed size.
            const int before = site.requests.size();
            const UpdateCheckResult result = checkOnce(setup);
            const QByteArray run = "run " + QByteArray::number(i + 1);
            QVERIFY2(!result.failed, run + qPrintable(result.log));
            QVERIFY2((site.requests.size() > before) == runs[i].contact, run);
            QVERIFY2(result.updateAvailable == runs[i].notice, run);
            // The count follows the runs that made contact and stops at 5: run 4 leaves 4, while
            // run 7 still leaves 5.
            QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")),
                     QString::number(std::min(i + 1, 5)));
        }
        // A run without contact still hands on the last known link.
        QCOMPARE(checkOnce(setup).downloadUrl, QStringLiteral("https://dl.example/x"));

        // The next day starts counting afresh.
        m_today = m_today.addDays(1);
        // The count stood at 5 the day before, which would have ruled out contact; with the new
        // date it goes back to 1 and the notice returns.
        const UpdateCheckResult nextDay = checkOnce(setup);
        QVERIFY(nextDay.updateAvailable);
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheck")),
                 QLocale().toString(m_today, QLocale::ShortFormat));
        // Put back for the tests that follow, since they share the member.
        m_today = m_today.addDays(-1);
    }

    void showUpdateSetting_data()
    {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<bool>("notice");
        QTest::newRow("1: check and notify") << QStringLiteral("1") << true << true;
        QTest::newRow("0: no check") << QStringLiteral("0") << false << false;
        QTest::newRow("2: check, never notify") << QStringLiteral("2") << true << false;
        // Text that is no number acts like 1 and does not switch the check off.
        QTest::newRow("not a number: the default") << QStringLiteral("on") << true << true;
    }
    void showUpdateSetting()
    {
        QFETCH(QString, showUpdate);
        QFETCH(bool, contact);
        QFETCH(bool, notice);
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10"));
        store(QStringLiteral("ShowUpdate"), showUpdate);
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        QCOMPARE(site.requests.size(), contact ? 1 : 0);
        QCOMPARE(result.updateAvailable, notice);
        // With 0 the run writes neither version nor count, so both read as missing. With 2 the
        // answer is stored as usual and just the notice is held back.
        QCOMPARE(stored(QStringLiteral("CurrentVersion")),
                 contact ? QStringLiteral("2.10") : QStringLiteral("<none>"));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")),
                 contact ? QStringLiteral("1") : QStringLiteral("<none>"));
    }

    void replyRules_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("version");

        // The empty third line has to be kept when the reply is split: dropping it would leave
        // three lines, with the result no longer in fourth place. A result of 0 is as good as 1.
        QTest::newRow("valid, LF only")
            << QByteArray("<version>2.10</version>\n<url>u</url>\n\n<result>0</result>") << true
            << QStringLiteral("2.10");
        // A lone CR ends a line too, and lines after the fourth do no harm.
        QTest::newRow("valid, CR only, more lines")
            << QByteArray("<version>3.0</version>\r<url>u</url>\r-\r<result>1</result>\rmore\r")
            << true << QStringLiteral("3.0");
        QTest::newRow("three lines")
            << QByteArray("<version>2.10</version>\r\n<url>u</url>\r\n-\r\n") << false << QString();
        QTest::newRow("result 2") << versionReply("2.10").replace("<result>1", "<result>2") << false
                                  << QString();
        // The result line has to match as a whole; one blank after the closing tag is enough to
        // turn the reply down.
        QTest::newRow("result with a blank")
            << versionReply("2.10").replace("<result>1</result>", "<result>1</result> ") << false
            << QString();
        // Apart from the word in front this reply would pass, so the word alone must cause the
        // refusal.
        QTest::newRow("ERROR first") << "ERROR" + versionReply("2.10") << false << QString();
        // Here and in the next row the result line is fine, so the reply is used, but the version
        // line is not recognised. The outcome is an empty version and no failure.
        QTest::newRow("capital tag")
            << versionReply("2.10").replace("<version>2.10</version>", "<Version>2.10</Version>")
            << true << QString();
        QTest::newRow("blank before the tag") << " " + versionReply("2.10") << true << QString();
        QTest::newRow("empty") << QByteArray() << false << QString();
    }
    void replyRules()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, used);
        QFETCH(QString, version);
        // A plain server: the secure call fails and the plain one is used.
        TestSite site;
        site.setReply(reply);
        // A known value from before shows whether a refused reply leaves the store as it was.
        store(QStringLiteral("CurrentVersion"), QStringLiteral("old"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        // One connection for the TLS greeting that the plain server cannot answer, and one for the
        // plain request.
        QCOMPARE(site.connections, 2);
        QCOMPARE(site.requests.size(), 1);
        QCOMPARE(result.failed, !used);
        if (!used)
            QCOMPARE(result.log, QStringLiteral("INVALIDSERVERRESPONSE"));
        // A reply can be used and still announce nothing, when no version could be read from it.
        QCOMPARE(result.updateAvailable, used && !version.isEmpty());
        QCOMPARE(result.latestVersion, version);
        // A used reply replaces the old version even by an empty one; a refused reply leaves "old"
        // in place.
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), used ? version : QStringLiteral("old"));
    }

    void bothRequestsFailing()
    {
        store(QStringLiteral("CurrentVersion"), QStringLiteral("old"));
        UpdateCheckSetup setup = setupFor(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
        // Twice the time allowed below, so the run can pass only if the refused connections end it
        // and not the timeout.
        setup.timeoutMs = 10000;
        QElapsedTimer clock;
        clock.start();
        const UpdateCheckResult result = checkOnce(setup);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(result.failed);
        QVERIFY(!result.updateAvailable);
        // The log holds both failures, https first, with a bare CR after each heading and two
        // before the second heading.
        QVERIFY2(result.log.startsWith(QStringLiteral("HTTPS Response:\r")),
                 qPrintable(result.log));
        QVERIFY2(result.log.contains(QStringLiteral("\r\rHTTP Response:\r")),
                 qPrintable(result.log));
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), QStringLiteral("old"));
        // The attempt counts towards the day's limit even though nothing answered.
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
    }

    void unusableStoreStillChecks()
    {
        // A file where the maker's folder should be: nothing can be stored,
        // the failure is recorded, and the reply is not used.
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("KELDARO")), "not a folder"));
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        // The server is still asked once; it is the unusable store that makes the run fail
        // afterwards.
        QCOMPARE(site.requests.size(), 1);
        QVERIFY(result.failed);
        QVERIFY(!result.updateAvailable);
        QVERIFY(result.log.startsWith(QStringLiteral("Error: Registry open problem!")));
    }

    void quittingWhileWaitingEndsAtOnce()
    {
        TestSite site(&m_certificates);
        // The request is accepted but not answered, so the checker has to be in the middle of its
        // wait when it is deleted.
        site.setAnswering(false);
        UpdateCheckSetup setup = setupFor(site.host());
        setup.timeoutMs = 10000;
        auto checker = std::make_unique<UpdateChecker>(setup);
        checker->start();
        // Waits until the request has arrived; deleting the checker earlier could test a check
        // that had not begun.
        QTRY_COMPARE(site.requests.size(), 1);
        QVERIFY(!checker->isDone());
        QElapsedTimer clock;
        clock.start();
        // Deleting has to break off the wait: the limit below is 1 second, against a timeout of
        // 10.
        checker.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // It gave up rather than asking again over plain http.
        QCOMPARE(site.requests.size(), 1);
    }

    void mainWindowSide_data()
    {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("notice");
        QTest::newRow("1") << QStringLiteral("1") << true << true;
        QTest::newRow("0") << QStringLiteral("0") << false << false;
        // With 2 the item is ticked, because checks do take place, although no notice comes up.
        QTest::newRow("2") << QStringLiteral("2") << true << false;
    }
    void mainWindowSide()
    {
        QFETCH(QString, showUpdate);
        QFETCH(bool, ticked);
        QFETCH(bool, notice);
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10"));
        store(QStringLiteral("ShowUpdate"), showUpdate);

        QMainWindow window;
        auto *action = new QAction(QStringLiteral("Update Notifications"), &window);
        RecordingShell shell;
        auto *updates =
            new UpdateNotifications(&window, action, shell,
                                    {QStringLiteral("Tessaloom"), setupFor(site.host()),
                                     std::chrono::milliseconds(10), std::chrono::seconds(1)});
        window.show();
        // Looked at before the event loop runs: until the check is done the item is ticked but
        // cannot be used, whatever the store says.
        QVERIFY(!action->isEnabled());
        QVERIFY(action->isChecked());
        QTRY_VERIFY(updates->isCheckDone());
        // From here on the tick shows the stored setting, so it is compared only after the item
        // has been enabled.
        QTRY_VERIFY(action->isEnabled());
        QCOMPARE(action->isChecked(), ticked);
        // No notice object is made when there is nothing to show; where there is one, it may
        // become visible a little later, hence the wait.
        QCOMPARE(updates->notice() != nullptr, notice);
        if (notice)
            QTRY_VERIFY(updates->notice()->isVisible());

        // The item writes the setting at once.
        action->trigger();
        // Read from the file straight after the click, without a turn of the event loop in
        // between. A ticked item writes 0, an unticked one 1.
        QCOMPARE(stored(QStringLiteral("ShowUpdate")),
                 ticked ? QStringLiteral("0") : QStringLiteral("1"));
        action->trigger();
        // The second click writes 1 for an item that began ticked. A stored 2 therefore does not
        // come back: it goes from 2 to 0 and then to 1.
        QCOMPARE(stored(QStringLiteral("ShowUpdate")),
                 ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

// The main window test needs a full QApplication, since widgets cannot be created without one.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
