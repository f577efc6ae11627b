/*
 * Tests the update check against a local test site: which replies count, when the site is
 * contacted, what reaches the store, and how the menu item and the notice follow. A typical test
 * sets a reply, writes settings with store(), runs checkOnce() and compares the result, the
 * requests the site received and the values on disk. init() gives each data row a new folder and
 * client, so stored values do not carry over between rows. Checks made within one test function do
 * share the store, which dailySchedule() relies on to count them.
 */
#include "platform/inistore.h"
#include "testfiles.h"
#include "testsite.h"
#include "update/updatecheck.h"
#include "update/updatenotice.h"
#include "update/updatenotifications.h"
#include "update/updaterules.h"
#include "update/updatestore.h"

#include "recordingseams.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace update;
using namespace std::chrono_literals;
using web::FormFields;

namespace {

// Sent to the site as the appname field, and also the text whose digest names the store file, so a
// change here needs a new StoreName.
const QString Title = QStringLiteral("KELDARO - Tessaloom");
// The MD5 of Title, worked out apart from the program.
const QString StoreName = QStringLiteral("3319140B8BF1E12F9C7E2F43D4FB3A23.ini");

// Lays out a reply that the check accepts: the version on line one, the link on line two, a third
// line of free text, and the result on line four. replyRules_data() breaks this layout piece by
// piece.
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
    std::unique_ptr<web::SiteClient> m_site;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Not reset by init(): a test that moves the day has to move it back.
    QDate m_today{2026, 3, 14};

    UpdateCheckSetup setupFor(const QString &host)
    {
        UpdateCheckSetup setup;
        setup.title = Title;
        // The program's own version. A reply of 2.10 is announced because it differs from this
        // one; versionRule() compares with the same number.
        setup.version = QStringLiteral("2.1");
        setup.host = host;
        setup.storeFolder = m_folder->filePath(QStringLiteral("KELDARO"));
        // Reads the member at the time of the call, so a setup made earlier sees a day changed
        // later.
        setup.today = [this] { return m_today; };
        setup.timeout = 5s;
        return setup;
    }
    // Has to name the same file as setupFor() and store() do, because tests read this path
    // directly and also put obstacles there.
    QString storePath() const
    {
        return QDir(m_folder->filePath(QStringLiteral("KELDARO"))).filePath(StoreName);
    }
    // Runs one check to its end. A check may finish inside start(), and QSignalSpy::wait() reports
    // only signals that arrive after it is called, so the list is looked at first; without that,
    // such a check would sit out the full 60 seconds and count as never ended.
    UpdateCheckResult checkOnce(const UpdateCheckSetup &setup)
    {
        UpdateCheck check(setup, *m_site);
        QSignalSpy finished(&check, &UpdateCheck::finished);
        check.start();
        if (finished.isEmpty() && !finished.wait(60000)) {
            // The test macros by default leave with a plain return, which a function with a return
            // value can't use. The timeout is therefore handed back as a failed result whose log
            // says what happened, for the caller to print.
            UpdateCheckResult never;
            never.failed = true;
            never.log = QStringLiteral("the check never ended");
            return never;
        }
        return check.result();
    }
    // Makes a new reader for each call, so a test does not compare against values read before the
    // check ran.
    platform::IniStore storedValues() const { return platform::IniStore(storePath()); }
    // The fallback text tells a missing name from an empty value. Both occur: a skipped check
    // leaves CurrentVersion missing, while a used reply without a readable version stores it
    // empty.
    QString stored(const QString &name) const
    {
        return storedValues().readString(QStringLiteral("Settings"), name,
                                         QStringLiteral("<none>"));
    }
    // Writes through the program's own store class, so the check finds the setting in the form it
    // expects. A failing QVERIFY here returns from this helper only: the test is marked as failed,
    // but its caller runs on.
    void store(const QString &name, const QString &value)
    {
        UpdateStore updateStore(m_folder->filePath(QStringLiteral("KELDARO")), StoreName);
        QVERIFY(updateStore.writeText(name, value));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When initTestCase() fails, Qt Test runs none of the test functions, so a certificate
        // problem shows up once and with its reason.
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error()));
        // LastUpdateCheck is compared with the day in the default locale's short format; fixing
        // the locale keeps that text independent of the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_site = std::make_unique<web::SiteClient>();
        // The test site's certificate comes from the tests' own authority, which no system list
        // knows; without this line the secure calls would be refused.
        m_site->addAuthorities({m_certificates.authority()});
    }
    void cleanup() { m_site.reset(); }

    // The installed version is 2.1 in each row. What counts is a well-formed number that differs,
    // not one that is higher: 1.9 is announced, and 2.10 is too, because its second part is ten
    // and not one.
    void versionRule_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("announced");
        QTest::newRow("2.10 is not 2.1") << QStringLiteral("2.10") << true;
        QTest::newRow("the same") << QStringLiteral("2.1") << false;
        QTest::newRow("a lower one counts") << QStringLiteral("1.9") << true;
        QTest::newRow("letters") << QStringLiteral("2.2beta") << false;
        QTest::newRow("blank inside") << QStringLiteral("2. 2") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only dots") << QStringLiteral("..") << false;
        // The first part is far above 2147483647, the largest 32-bit integer, so the text is
        // refused and not cut down to some other number.
        QTest::newRow("beyond an integer") << QStringLiteral("99999999999.1") << false;
        // Leading zeros keep the number small however long the text.
        QTest::newRow("32 characters")
            << QString(29, QLatin1Char('0')) + QStringLiteral("2.2") << true;
        // 29 zeros and 2.2 make 32 characters, the longest text accepted. One more zero makes 33
        // and is refused, although the number is still 2.2.
        QTest::newRow("33 characters: too long to announce")
            << QString(30, QLatin1Char('0')) + QStringLiteral("2.2") << false;
        QTest::newRow("a million characters")
            << QString(1000000, QLatin1Char('0')) + QStringLiteral("2.2") << false;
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
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})*$")).match(stored).hasMatch());
        // Two digits for each UTF-8 byte, not for each character: ü is 2 bytes and takes 4 digits,
        // 日 is 3 bytes and takes 6.
        QCOMPARE(stored.size(), text.toUtf8().size() * 2);
        // Plain hex of the text would pass both checks above, so the stored form must also differ
        // from it. Empty text is left out because both sides are then empty.
        if (!text.isEmpty())
            QVERIFY(stored != QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        QCOMPARE(unscrambleText(stored), text);
        // Writing gives capitals, but reading has to accept small letters as well.
        QCOMPARE(unscrambleText(stored.toLower()), text);
        // An odd last digit is ignored.
        QCOMPARE(unscrambleText(stored + QLatin1Char('7')), text);
    }

    void nonHexStoredLinkReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters") << QStringLiteral("https://plain.example/");
        // Taken in pairs, +1 and a 1 with a blank would both pass QString::toInt(), which allows a
        // sign and surrounding blanks. These two rows make sure that the digits themselves are
        // checked.
        QTest::newRow("sign") << QStringLiteral("+1AB");
        QTest::newRow("blank") << QStringLiteral("1 AB");
    }
    void nonHexStoredLinkReadsEmpty()
    {
        QFETCH(QString, stored);
        QCOMPARE(unscrambleText(stored), QString());
        // Through the store, with the check switched off.
        store(QStringLiteral("CurrentURL"), stored);
        // With 0 the site is not contacted, so the link in the result can come only from the
        // store. That is also why the host below needs no server behind it.
        store(QStringLiteral("ShowUpdate"), QStringLiteral("0"));
        QCOMPARE(checkOnce(setupFor(QStringLiteral("127.0.0.1:1"))).downloadUrl, QString());
    }

    void operatingSystemText_data()
    {
        QTest::addColumn<int>("servicePack");
        QTest::addColumn<bool>("is64Bit");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 0 << true
                               << QStringLiteral(
                                      "Debian 12 (Version 12.0, Build 7, 64-bit Edition)");
        // The service pack stands between the name and the bracket, and a pack of 0, as in the row
        // above, leaves no trace in the text.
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
        // The C locale names no real language, so a fixed xx is expected in its place.
        QCOMPARE(localeName(QLocale::c()), QStringLiteral("xx"));
    }

    void asksTheSiteAndKeepsTheAnswer()
    {
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10", "https://dl.example/tessaloom-2.10.exe"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        QVERIFY2(!result.failed, qPrintable(result.log));
        QVERIFY(result.updateAvailable);
        QCOMPARE(result.latestVersion, QStringLiteral("2.10"));
        QCOMPARE(result.downloadUrl, QStringLiteral("https://dl.example/tessaloom-2.10.exe"));

        // A single request shows that the secure call was enough and that no plain one followed
        // it.
        QCOMPARE(site.requests.size(), 1);
        const ReceivedRequest &request = site.requests.first();
        QCOMPARE(request.path, QByteArray("/php/check2.php"));
        const FormFields fields = request.fields();
        QCOMPARE(fields.size(), 5);
        // These three fields are fixed and compared as they are, order included. The last two
        // depend on the machine, so only their shape is matched.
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
        // Pins down the file's format: a UTF-8 byte order mark, then the section at once, with
        // CRLF line ends.
        QVERIFY2(file.startsWith("\xEF\xBB\xBF[Settings]\r\n"), file.constData());
        QCOMPARE(stored(QStringLiteral("LastUpdateCheck")),
                 QLocale().toString(m_today, QLocale::ShortFormat));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), QStringLiteral("2.10"));
        QCOMPARE(unscrambleText(stored(QStringLiteral("CurrentURL"))), result.downloadUrl);
        // The link is stored scrambled, so the host's name must not be readable anywhere in the
        // file.
        QVERIFY(!file.contains("dl.example"));
    }

    // Seven checks on one day with one store. Runs 1 to 3 contact the site and give notice, 4 and
    // 5 contact it silently, and 6 and 7 leave it alone. The counter rises with each contact and
    // stays at 5 from then on.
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
        const Run runs[] = {{true, true},  {true, true},   {true, true},  {true, false},
                            {true, false}, {false, false}, {false, false}};
        for (int i = 0; i < int(std::size(runs)); ++i) {
            // The site's list grows across the runs, so contact shows as growth and not as a fixed
            // size.
            const int before = site.requests.size();
            const UpdateCheckResult result = checkOnce(setup);
            const QByteArray run = "run " + QByteArray::number(i + 1);
            QVERIFY2(!result.failed, run + qPrintable(result.log));
            QVERIFY2((site.requests.size() > before) == runs[i].contact, run);
            QVERIFY2(result.updateAvailable == runs[i].notice, run);
            QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")),
                     QString::number(std::min(i + 1, 5)));
        }
        // A run without contact still hands on the last known link.
        QCOMPARE(checkOnce(setup).downloadUrl, QStringLiteral("https://dl.example/x"));

        // The next day starts counting afresh.
        m_today = m_today.addDays(1);
        // The setup is the one from the day before; only the day it reports has changed. The
        // counter starts again at 1, so the notice, silent since run 4, is back.
        const UpdateCheckResult nextDay = checkOnce(setup);
        QVERIFY(nextDay.updateAvailable);
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheck")),
                 QLocale().toString(m_today, QLocale::ShortFormat));
        // Puts the day back for the tests that follow.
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
        // With 0 the run writes neither the version nor the counter, so both names stay missing.
        // With 2 both are written as usual, and only the notice is held back.
        QCOMPARE(stored(QStringLiteral("CurrentVersion")),
                 contact ? QStringLiteral("2.10") : QStringLiteral("<none>"));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")),
                 contact ? QStringLiteral("1") : QStringLiteral("<none>"));
    }

    // A reply can be used and still give no version. The rows with the capital tag and the leading
    // blank are such cases: the layout is right, so the check does not fail, but the version line
    // is not recognised and nothing is announced.
    void replyRules_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("version");

        // The empty third line counts as a line, which keeps the result on line four. A result of
        // 0 is as good as 1.
        QTest::newRow("valid, LF only")
            << QByteArray("<version>2.10</version>\n<url>u</url>\n\n<result>0</result>") << true
            << QStringLiteral("2.10");
        // A lone CR ends a line too, and text after the fourth line does no harm.
        QTest::newRow("valid, CR only, more lines")
            << QByteArray("<version>3.0</version>\r<url>u</url>\r-\r<result>1</result>\rmore\r")
            << true << QStringLiteral("3.0");
        QTest::newRow("three lines")
            << QByteArray("<version>2.10</version>\r\n<url>u</url>\r\n-\r\n") << false << QString();
        QTest::newRow("result 2") << versionReply("2.10").replace("<result>1", "<result>2") << false
                                  << QString();
        // The result line has to match to its last character: one blank at the end rejects the
        // whole reply, although its version line is in order.
        QTest::newRow("result with a blank")
            << versionReply("2.10").replace("<result>1</result>", "<result>1</result> ") << false
            << QString();
        QTest::newRow("ERROR first") << "ERROR" + versionReply("2.10") << false << QString();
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
        store(QStringLiteral("CurrentVersion"), QStringLiteral("old"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        // The failed TLS attempt uses up the first connection without leaving a request that the
        // site can read. The plain call makes the second connection and the one request.
        QCOMPARE(site.connections, 2);
        QCOMPARE(site.requests.size(), 1);
        QCOMPARE(result.failed, !used);
        if (!used)
            QCOMPARE(result.log, QStringLiteral("INVALIDSERVERRESPONSE"));
        QCOMPARE(result.updateAvailable, used && !version.isEmpty());
        QCOMPARE(result.latestVersion, version);
        // A rejected reply leaves the old value alone, while a used one replaces it, even with an
        // empty version.
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), used ? version : QStringLiteral("old"));
    }

    void bothRequestsFailing()
    {
        store(QStringLiteral("CurrentVersion"), QStringLiteral("old"));
        // Nothing listens on this port, so the secure and the plain call both fail. The log then
        // has to hold both accounts, the secure one first.
        UpdateCheckSetup setup = setupFor(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
        setup.timeout = 10s;
        const UpdateCheckResult result = checkOnce(setup);
        QVERIFY(result.failed);
        QVERIFY(!result.updateAvailable);
        QVERIFY2(result.log.startsWith(QStringLiteral("HTTPS Response:\n")),
                 qPrintable(result.log));
        QVERIFY2(result.log.contains(QStringLiteral("\n\nHTTP Response:\n")),
                 qPrintable(result.log));
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), QStringLiteral("old"));
        // An attempt without an answer counts towards the day's number too.
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
    }

    // Where the store cannot be used, nothing is stored, the failure is
    // recorded, and the reply is not used; nothing waits on a FIFO or reads
    // a device, and what stands there stays.
    void unusableStoreStillChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file where the maker's folder should be") << "folder is a file";
        QTest::newRow("a FIFO as the store") << "fifo";
        QTest::newRow("a link to /dev/zero as the store") << "zero";
        QTest::newRow("a folder as the store") << "folder";
    }

    void unusableStoreStillChecks()
    {
        QFETCH(QString, kind);
        if (kind == QStringLiteral("folder is a file")) {
            QVERIFY(writeFile(m_folder->filePath(QStringLiteral("KELDARO")), "not a folder"));
        } else {
            QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("KELDARO"))));
            // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero
            // never comes to an end. A check that opened or read the store without looking at its
            // kind would hang here.
            if (kind == QStringLiteral("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(storePath()).constData(), 0600), 0);
            else if (kind == QStringLiteral("zero"))
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), storePath()));
            else
                QVERIFY(QDir().mkdir(storePath()));
        }
        const QFileInfo before(storePath());
        TestSite site(&m_certificates);
        site.setReply(versionReply("2.10"));
        const UpdateCheckResult result = checkOnce(setupFor(site.host()));
        QCOMPARE(site.requests.size(), 1);
        QVERIFY(result.failed);
        QVERIFY(!result.updateAvailable);
        QVERIFY(result.log.startsWith(QStringLiteral("Error: Registry open problem!")));
        const QFileInfo after(storePath());
        QCOMPARE(after.exists(), before.exists());
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.isSymLink(), before.isSymLink());
    }

    void quittingWhileWaitingEndsAtOnce()
    {
        TestSite site(&m_certificates);
        site.setAnswering(false);
        UpdateCheckSetup setup = setupFor(site.host());
        // Longer than the 30-second waits below, so a connection that closes in time was closed by
        // the destructor and not by the check's own deadline.
        setup.timeout = 60s;
        auto check = std::make_unique<UpdateCheck>(setup, *m_site);
        QSignalSpy finished(check.get(), &UpdateCheck::finished);
        check->start();
        // Waits for the request to arrive, so that the check is destroyed while the answer is
        // outstanding and not before it has connected.
        QTRY_COMPARE_WITH_TIMEOUT(site.requests.size(), 1, 30000);
        QVERIFY(!check->isDone());
        check.reset();
        // The connection goes at once, without a retry over plain http.
        QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, 1, 30000);
        QCOMPARE(site.connections, 1);
        QCOMPARE(site.requests.size(), 1);
        // A destroyed check reports no end: its owner is going away and must not be called back.
        QVERIFY(finished.isEmpty());
    }

    // A site that takes the request but never finishes its answer: the
    // check ends silently at its deadline and the menu item is usable.
    void slowSitesEndTheCheckAtItsDeadline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stall") << QStringLiteral("stall");
        QTest::newRow("drip") << QStringLiteral("drip");
        QTest::newRow("redirect to a stall") << QStringLiteral("redirect");
    }
    void slowSitesEndTheCheckAtItsDeadline()
    {
        QFETCH(QString, kind);
        TestSite site(&m_certificates);
        // Returning without a write is the stall: the request is taken and nothing is sent. The
        // path test in the redirect branch lets the second request fall through to this as well;
        // without it the site would redirect to itself again and again.
        site.responder = [&](QTcpSocket *socket, const ReceivedRequest &request) {
            if (kind == QLatin1String("drip")) {
                dripAnswer(socket, "<version>9");
            } else if (kind == QLatin1String("redirect") && request.path != "/stall") {
                // A 307 makes the client repeat the same request at the new address, so the
                // deadline has to span both requests and must not start afresh with the second.
                socket->write(
                    "HTTP/1.1 307 Moved\r\nLocation: " +
                    site.url(QStringLiteral("https"), QStringLiteral("/stall")).toLatin1() +
                    "\r\nContent-Length: 0\r\n\r\n");
            }
        };
        store(QStringLiteral("CurrentVersion"), QStringLiteral("old"));
        UpdateCheckSetup setup = setupFor(site.host());
        // Short, so that the deadline is reached quickly; the 60 seconds waited for the signal
        // below are only a safety net.
        setup.timeout = 1500ms;

        QMainWindow window;
        auto *action = new QAction(QStringLiteral("Update Notifications"), &window);
        RecordingShell shell;
        // The test makes no call to start the check: the object begins it by itself, and
        // checkFinished tells when it is over.
        auto *updates = new UpdateNotifications(&window, action, shell, *m_site,
                                                {QStringLiteral("Tessaloom"), setup, 10ms, 1s});
        QSignalSpy finished(updates, &UpdateNotifications::checkFinished);
        QVERIFY(finished.wait(60000));
        QVERIFY(action->isEnabled());
        QVERIFY(action->isChecked());
        QVERIFY(!updates->notice());
        QVERIFY(updates->result().failed);
        QVERIFY2(updates->result().log.startsWith(QStringLiteral("HTTPS Response:\n")),
                 qPrintable(updates->result().log));
        // A check that ran out of time keeps the version known before, but its attempt is still
        // counted.
        QCOMPARE(stored(QStringLiteral("CurrentVersion")), QStringLiteral("old"));
        QCOMPARE(stored(QStringLiteral("LastUpdateCheckCount")), QStringLiteral("1"));
    }

    // The tick and the notice part ways at 2: the item is ticked whenever checks are made at all,
    // while a notice needs 1.
    void mainWindowSide_data()
    {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("notice");
        QTest::newRow("1") << QStringLiteral("1") << true << true;
        QTest::newRow("0") << QStringLiteral("0") << false << false;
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
            new UpdateNotifications(&window, action, shell, *m_site,
                                    {QStringLiteral("Tessaloom"), setupFor(site.host()), 10ms, 1s});
        window.show();
        // Until the check is over the item is ticked and disabled whatever the stored setting is.
        // The row with 0 begins with a tick as well and loses it only once the check is done.
        QVERIFY(!action->isEnabled());
        QVERIFY(action->isChecked());
        QTRY_VERIFY(updates->isCheckDone());
        QTRY_VERIFY(action->isEnabled());
        QCOMPARE(action->isChecked(), ticked);
        QCOMPARE(updates->notice() != nullptr, notice);
        // The notice object can exist before its window is on screen, so its visibility is waited
        // for.
        if (notice)
            QTRY_VERIFY(updates->notice()->isVisible());

        // The item writes the setting at once.
        action->trigger();
        QCOMPARE(stored(QStringLiteral("ShowUpdate")),
                 ticked ? QStringLiteral("0") : QStringLiteral("1"));
        // The item writes only 0 and 1. A stored 2 therefore turns into 0 at the first click and
        // into 1 at the second, not back into 2.
        action->trigger();
        QCOMPARE(stored(QStringLiteral("ShowUpdate")),
                 ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

// The windows and actions above need a full widgets application, which QTEST_MAIN creates when the
// widgets module is in use. The moc file is included by hand because the Q_OBJECT class stands in
// a source file and not in a header.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
