/*
 * Runs the site client against small HTTP and HTTPS servers in the same process and checks both
 * what it reports and what reached the server. A test starts a call, waitForTries gives back one
 * PostResult for each try, and the server's counts of requests and connections show what went over
 * the wire. A call to post makes one try, while postToSite goes to https first and to plain http
 * when that failed, so the number of results is itself under test. How a server behaves is set
 * before the call starts: a fixed reply, silence, or a responder that writes to the socket itself.
 */
#include "testsite.h"
#include "web/siteclient.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using web::FormFields;
using web::PostResult;
using web::SiteCall;
using web::SiteClient;

namespace {

// Writes `size` bytes of body in pieces as the connection takes them, and
// counts what actually left.
void answerHuge(QTcpSocket *socket, qint64 size, bool declareLength, qint64 &written)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    // Without the length the body ends when the connection does, so the client cannot judge it by
    // its header and has to count the bytes as they come.
    if (declareLength)
        head += "Content-Length: " + QByteArray::number(size) + "\r\n";
    socket->write(head + "\r\n");
    // Shared, because the lambda is copied into the connection below: both copies have to count
    // down the same remainder, and it has to outlive this function.
    auto left = std::make_shared<qint64>(size);
    const auto more = [socket, left] {
        // Keep a little queued, so what is written is what the peer took.
        if (*left > 0 && socket->bytesToWrite() < 64 * 1024) {
            // Cut to what remains, so that a declared length is met exactly: 300 KiB would go out
            // as 256 KiB and then 44 KiB. As less than 64 KiB is queued before a piece is added,
            // the queue stays under 320 KiB.
            const qint64 piece = std::min<qint64>(*left, 256 * 1024);
            socket->write(QByteArray(piece, 'x'));
            *left -= piece;
        }
    };
    // Bytes that left make room for the next piece, so a peer that stops reading stops the writing
    // too. The count takes in the header as well as the body. The counter is held by reference and
    // has to live as long as the socket can signal.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [more, &written](qint64 bytes) {
        written += bytes;
        more();
    });
    more();
}

// Ends at once with one byte more than the bound unread, and no readyRead
// before: Qt's own replies hand everything over before they end, so only a
// stand-in shows how the client takes a reply found too long at its end.
class EndsWithTooMuchUnread : public QNetworkReply
{
public:
    // One byte over the bound is the smallest body that has to be refused; decodesTheReply has the
    // row where exactly the bound passes.
    EndsWithTooMuchUnread(const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent), m_body(web::MaxReplySize + 1, 'x')
    {
        // A subclass has to set these itself. The client then sees an answered POST with status
        // 200 and has nothing but the length to object to.
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::PostOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        // QIODevice refuses reads on a device that is not open.
        open(QIODevice::ReadOnly);
        // Queued, because the constructor runs inside createRequest: a signal sent from here would
        // come before the caller has the reply and can connect to it. With the reply as context
        // the call is dropped if the reply is deleted first. The flag is set before the signal, so
        // that slots asking isFinished() see the ended state.
        QMetaObject::invokeMethod(
            this,
            [this] {
                setFinished(true);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
    // Pure virtual in the base, so it needs a body; there is no transfer to stop.
    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // QIODevice may fetch more than its caller asked for and keep the rest in its own buffer.
        // Those bytes are already counted in m_read, so the base's count has to be added: fetching
        // 16384 bytes and handing out 100 takes 16384 off the first part and adds 16284 back.
        return m_body.size() - m_read + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once the body is used up this is 0, which tells the reader that nothing more is there at
        // present, not that the read failed.
        const qint64 size = std::min(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(size));
        m_read += size;
        return size;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// The https try gets the stand-in above; plain http goes out for real.
class SecureEndsWithTooMuch : public QNetworkAccessManager
{
protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *body) override
    {
        // The manager becomes the parent, so the reply goes with it if nothing deletes it sooner.
        if (request.url().scheme() == QLatin1String("https"))
            return new EndsWithTooMuchUnread(request, this);
        return QNetworkAccessManager::createRequest(operation, request, body);
    }
};

} // namespace

// The certificates are the one thing the tests share. Servers and clients are built afresh in each
// row, so one row's requests cannot show up in another's counts.
class TestSiteClient : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;

    // The test authority has to be added, or the https servers here are refused, as
    // untrustedCertificateFails shows with a client left as it is.
    std::unique_ptr<SiteClient> trustingClient() const
    {
        auto client = std::make_unique<SiteClient>();
        client->addAuthorities({m_certificates.authority()});
        return client;
    }
    // For calls that are to make a single try. QVERIFY cannot be used in a function that returns a
    // value, so any other number of results is turned into a failure, and a caller that expects
    // success then fails with its text.
    static PostResult postOnce(SiteClient &client, const QString &url, const FormFields &fields,
                               std::chrono::milliseconds timeout = 10s)
    {
        const QList<PostResult> tries = waitForTries(client.post(QUrl(url), fields, timeout));
        return tries.size() == 1 ? tries.first() : PostResult::failure(QStringLiteral("no report"));
    }

private Q_SLOTS:
    // Qt Test runs this first and skips the test functions when it fails, so none of them runs
    // with unusable certificates.
    void initTestCase() { QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error())); }

    void sendsFieldsIntactInOrder_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("connection");

        // An empty third column means that the request must not ask for the connection to be
        // closed; the https rows require that it does.
        QTest::newRow("plain") << false << QStringLiteral("http") << QByteArray();
        QTest::newRow("secure") << true << QStringLiteral("https") << QByteArray("close");
        // Only the test of the scheme looks at case; the URL goes out as given.
        QTest::newRow("secure in capitals")
            << true << QStringLiteral("HTTPS") << QByteArray("close");
    }
    void sendsFieldsIntactInOrder()
    {
        QFETCH(bool, tls);
        QFETCH(QString, scheme);
        QFETCH(QByteArray, connection);

        TestSite site(tls ? &m_certificates : nullptr);
        QVERIFY(site.isListening());
        // Each value would come back changed by some slip in the form coding: a bare & or = would
        // split the first, a plus taken for a blank would spoil the second, and %41 decoded once
        // too often would become A. The two cmd fields show that equal names are neither merged
        // nor moved.
        const FormFields fields{
            {QStringLiteral("cmd"), QStringLiteral("a&b=c")},
            {QStringLiteral("blank"), QStringLiteral(" two  blanks + plus ")},
            {QStringLiteral("lines"), QStringLiteral("one\r\ntwo\rthree\n")},
            {QStringLiteral("letters"), QStringLiteral("çğışöü ÇĞİŞÖÜ 日本 ✓")},
            {QStringLiteral("percent"), QStringLiteral("100% %41")},
            {QStringLiteral("empty"), QString()},
            {QStringLiteral("cmd"), QStringLiteral("second of the same name")},
        };
        const auto client = trustingClient();
        const PostResult result =
            postOnce(*client, site.url(scheme, QStringLiteral("/php/x.php")), fields);
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        QCOMPARE(result.text(), QStringLiteral("OK"));
        // Checked before first(), which needs a list that is not empty.
        QCOMPARE(site.requests.size(), 1);
        const ReceivedRequest &request = site.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/php/x.php"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(fieldLines(request.fields()), fieldLines(fields));
        if (connection.isEmpty())
            QVERIFY(request.header("connection").toLower() != "close");
        else
            QCOMPARE(request.header("connection").toLower(), connection);
    }

    void decodesTheReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");

        const QString word = QStringLiteral("Güncelleme ✓");
        QTest::newRow("UTF-8 declared")
            << word.toUtf8() << QByteArray("text/plain; charset=utf-8") << 200 << word;
        // The byte E9 alone is é in Latin-1 but not valid UTF-8, so this row and the next fail if
        // the declared charset is ignored. The next one also has quotes, small letters and no
        // blank after the semicolon.
        QTest::newRow("Latin-1 declared")
            << QByteArray("caf\xE9") << QByteArray("text/html; charset=ISO-8859-1") << 200
            << QStringLiteral("café");
        QTest::newRow("quoted charset")
            << QByteArray("caf\xE9") << QByteArray("text/html;charset=\"iso-8859-1\"") << 200
            << QStringLiteral("café");
        QTest::newRow("none declared: UTF-8") << word.toUtf8() << QByteArray() << 200 << word;
        // The server answered; the callers judge the text, not the status.
        QTest::newRow("error status") << QByteArray("ERROR busy") << QByteArray("text/plain") << 500
                                      << QStringLiteral("ERROR busy");
        // The bound itself is still allowed; longRepliesFailAndAreNotReadOn has the row with one
        // byte more.
        QTest::newRow("exactly the largest reply")
            << QByteArray(web::MaxReplySize, 'a') << QByteArray("text/plain") << 200
            << QString(web::MaxReplySize, QLatin1Char('a'));
    }
    void decodesTheReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QString, text);

        TestSite site;
        site.setReply(body, contentType, status);
        SiteClient client;
        const PostResult result = postOnce(client, site.url(QStringLiteral("http")), {});
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        QCOMPARE(result.text(), text);
    }

    void untrustedCertificateFails()
    {
        TestSite site(&m_certificates);
        SiteClient client; // the system's authorities only
        const PostResult result = postOnce(client, site.url(QStringLiteral("https")),
                                           {{QStringLiteral("a"), QStringLiteral("b")}});
        QVERIFY(!result.succeeded());
        QVERIFY(!result.errorMessage().isEmpty());
        QVERIFY(result.text().isEmpty());
        // The handshake breaks off before the request is sent, so the fields do not reach a server
        // whose certificate was refused.
        QVERIFY(site.requests.isEmpty());
    }

    void refusedConnectionFails()
    {
        SiteClient client;
        const PostResult result =
            postOnce(client, QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), {});
        QVERIFY(!result.succeeded());
        QVERIFY(!result.errorMessage().isEmpty());
    }

    // The https try first; plain http only when it failed.
    void plainHttpOnlyAfterAFailedSecureTry_data()
    {
        QTest::addColumn<int>("server"); // 0: TLS, 1: plain, 2: none
        QTest::addColumn<QList<bool>>("tries");
        QTest::addColumn<int>("requests");
        QTest::newRow("secure answers") << 0 << QList<bool>{true} << 1;
        // One entry for each try, in order. A plain server cannot answer a TLS greeting, so the
        // first try fails and the second succeeds; the greeting is no HTTP request, which leaves
        // one request counted.
        QTest::newRow("only plain answers") << 1 << QList<bool>{false, true} << 1;
        QTest::newRow("nothing answers") << 2 << QList<bool>{false, false} << 0;
    }
    void plainHttpOnlyAfterAFailedSecureTry()
    {
        QFETCH(int, server);
        QFETCH(QList<bool>, tries);
        QFETCH(int, requests);
        // Built in the third case too, but not addressed there, so its count has to stay 0.
        TestSite site(server == 0 ? &m_certificates : nullptr);
        const QString host =
            server == 2 ? QStringLiteral("127.0.0.1:%1").arg(closedPort()) : site.host();
        const auto client = trustingClient();
        const QList<PostResult> results =
            waitForTries(client->postToSite(host, QStringLiteral("/php/check2.php"), {}, 10s));
        QList<bool> succeeded;
        for (const PostResult &result : results) {
            succeeded << result.succeeded();
            // A result is either a success without a message or a failure with one.
            QCOMPARE(result.errorMessage().isEmpty(), result.succeeded());
        }
        QCOMPARE(succeeded, tries);
        QCOMPARE(site.requests.size(), requests);
        if (requests > 0)
            QCOMPARE(site.requests.first().path, QByteArray("/php/check2.php"));
    }

    // The deadline covers the whole call, not the gaps between bytes; a
    // redirect is followed on the same site only, and within the deadline.
    void slowAndOddSitesFailWithinTheDeadline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stalls after the request") << QStringLiteral("stall");
        QTest::newRow("drips a byte every 20 ms") << QStringLiteral("drip");
        QTest::newRow("redirects to itself forever") << QStringLiteral("loop");
        QTest::newRow("redirects to another site") << QStringLiteral("away");
    }
    void slowAndOddSitesFailWithinTheDeadline()
    {
        QFETCH(QString, kind);
        TestSite site;
        TestSite elsewhere;
        site.responder = [&](QTcpSocket *socket, const ReceivedRequest &) {
            // Nothing is written and the connection stays open, so it takes the deadline to end
            // the call.
            if (kind == QLatin1String("stall"))
                return;
            if (kind == QLatin1String("drip")) {
                // Bytes keep coming here, so a timer started again by each of them would not run
                // out.
                dripAnswer(socket, {});
                return;
            }
            const QString target = kind == QLatin1String("loop")
                                       ? site.url(QStringLiteral("http"), QStringLiteral("/again"))
                                       : elsewhere.url(QStringLiteral("http"));
            // A 307 keeps the method and the body, so a followed redirect arrives as another POST.
            // The declared length of 0 ends the answer without closing the connection.
            socket->write("HTTP/1.1 307 Again\r\nLocation: " + target.toLatin1() +
                          "\r\nContent-Length: 0\r\n\r\n");
        };
        SiteClient client;
        const QList<PostResult> tries =
            waitForTries(client.post(QUrl(site.url(QStringLiteral("http"))), {}, 1500ms));
        QCOMPARE(tries.size(), 1);
        QVERIFY(!tries.first().succeeded());
        QVERIFY(!tries.first().errorMessage().isEmpty());
        QVERIFY(!site.requests.isEmpty());
        QVERIFY(elsewhere.requests.isEmpty());
        // Cut short at the deadline, the connection goes; one that ended in
        // a refused redirect may stay open for the next call.
        if (kind == QLatin1String("stall") || kind == QLatin1String("drip")) {
            // These two rows have to end by the deadline itself, hence the check of the wording;
            // for the redirect rows any message will do.
            QVERIFY2(tries.first().errorMessage().contains(QStringLiteral("within 1500 ms")),
                     qPrintable(tries.first().errorMessage()));
            QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, site.connections, 30000);
        }
    }

    // A reply longer than the bound fails the call, and the client stops
    // reading it: the server cannot get its megabytes out.
    void longRepliesFailAndAreNotReadOn_data()
    {
        QTest::addColumn<bool>("declareLength");
        QTest::addColumn<qint64>("size");
        // 64 MiB is far more than socket buffers hold, so the server can finish only if the client
        // goes on reading. The cast gives the value the column's type, which Qt Test checks.
        QTest::newRow("declared") << true << qint64(64) * 1024 * 1024;
        QTest::newRow("undeclared") << false << qint64(64) * 1024 * 1024;
        QTest::newRow("one byte over, undeclared") << false << web::MaxReplySize + 1;
    }
    void longRepliesFailAndAreNotReadOn()
    {
        QFETCH(bool, declareLength);
        QFETCH(qint64, size);
        TestSite site;
        qint64 written = 0;
        site.responder = [&](QTcpSocket *socket, const ReceivedRequest &) {
            answerHuge(socket, size, declareLength, written);
        };
        SiteClient client;
        // The long limit keeps the deadline out of the way, and the check of the message below
        // proves that the length was the cause.
        const PostResult result = postOnce(client, site.url(QStringLiteral("http")), {}, 60s);
        QVERIFY(!result.succeeded());
        QVERIFY2(result.errorMessage().contains(QStringLiteral("longer than")),
                 qPrintable(result.errorMessage()));
        QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, 1, 30000);
        // Once the client stops reading, the server is stuck when the buffers between them are
        // full, well below the 32 MiB allowed here. Sizes up to 1 MiB are left out, since so short
        // a body can be gone before the client hangs up.
        if (size > 1024 * 1024)
            QVERIFY2(written < size / 2, qPrintable(QString::number(written)));
    }

    // A secure reply found too long fails that try only: the plain retry's
    // reply is what the call comes to.
    void plainRetryAfterASecureReplyTooLong()
    {
        TestSite site;
        site.setReply("plain OK", "text/plain");
        SiteClient client(std::make_unique<SecureEndsWithTooMuch>());
        const QList<PostResult> tries = waitForTries(
            client.postToSite(site.host(), QStringLiteral("/php/check2.php"), {}, 10s));
        // The failed try stays in the list ahead of the retry, so both can be judged.
        QCOMPARE(tries.size(), 2);
        QVERIFY2(tries.first().errorMessage().contains(QStringLiteral("longer than")),
                 qPrintable(tries.first().errorMessage()));
        QVERIFY2(tries.last().succeeded(), qPrintable(tries.last().errorMessage()));
        QCOMPARE(tries.last().text(), QStringLiteral("plain OK"));
        QCOMPARE(site.requests.size(), 1);
    }

    void endingTheCallOrTheClientHangsUpAtOnce_data()
    {
        QTest::addColumn<bool>("wholeClient");
        QTest::newRow("the call") << false;
        QTest::newRow("the client") << true;
    }
    void endingTheCallOrTheClientHangsUpAtOnce()
    {
        QFETCH(bool, wholeClient);
        TestSite site;
        // The server takes the request and stays silent, so the call is still waiting when it is
        // ended.
        site.setAnswering(false);
        auto client = std::make_unique<SiteClient>();
        SiteCall *call = client->postToSite(site.host(), QStringLiteral("/"), {}, 60s);
        // Attached before the event loop runs again, so that no report can be missed.
        QSignalSpy reported(call, &SiteCall::finished);
        // The server speaks plain http, so a request counted here means that the https try has
        // already failed and the second one is under way.
        QTRY_COMPARE_WITH_TIMEOUT(site.requests.size(), 1, 30000);
        // Both ways of ending have to look alike to the server, and neither may send finished.
        // After the reset the call is not touched again.
        if (wholeClient)
            client.reset();
        else
            call->abort();
        QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, site.connections, 30000);
        QVERIFY(reported.isEmpty());
        // No plain retry after an abort.
        QCOMPARE(site.connections, 2); // the https greeting, hung up; then plain
        QCOMPARE(site.requests.size(), 1);
    }
};

// QCoreApplication is enough: the sockets and timers need an event loop but no display.
QTEST_GUILESS_MAIN(TestSiteClient)
#include "tst_siteclient.moc"
