/*
 * Checks the blocking form post against a real local server: what goes over the wire, how the
 * reply becomes text, and how failures are reported. Each test starts its own TestSite, posts to
 * it, then looks at both the returned PostResult and the requests the site recorded. The site
 * lives in the test's own thread, so it can answer only because the post keeps events running
 * while it waits. Secure rows share one set of certificates.
 */
#include "testsite.h"
#include "web/postform.h"

#include <QElapsedTimer>
#include <QTest>

using web::FormFields;
using web::postForm;

class TestPostForm : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;

private Q_SLOTS:
    // The certificates are made once, with the test object. If that failed, Qt Test skips all the
    // tests, and the message shows what openssl said.
    void initTestCase() { QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error())); }

    // In the "connection" column an empty value means that the request must not ask for the
    // connection to be closed; otherwise it is the exact header value expected.
    void sendsFieldsIntactInOrder_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("connection");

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
        // Each value would be damaged by a different encoding mistake: "&" and "=" would split the
        // field, a bare "+" would come back as a blank, "%41" would turn into "A", and line ends
        // must not be unified. The repeated "cmd" shows that fields are neither merged nor
        // reordered.
        const FormFields fields{
            {QStringLiteral("cmd"), QStringLiteral("a&b=c")},
            {QStringLiteral("blank"), QStringLiteral(" two  blanks + plus ")},
            {QStringLiteral("lines"), QStringLiteral("one\r\ntwo\rthree\n")},
            {QStringLiteral("letters"), QStringLiteral("çğışöü ÇĞİŞÖÜ 日本 ✓")},
            {QStringLiteral("percent"), QStringLiteral("100% %41")},
            {QStringLiteral("empty"), QString()},
            {QStringLiteral("cmd"), QStringLiteral("second of the same name")},
        };
        // The test authority is unknown to the system, so the secure rows need a post that trusts
        // it; the plain row takes the same path.
        const web::PostResult result = trustingPost(m_certificates)(
            site.url(scheme, QStringLiteral("/php/x.php")), fields, 5000);
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        QCOMPARE(result.text(), QStringLiteral("OK"));
        // Exactly one request: a post must not be sent twice.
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
        // The byte E9 is "é" in Latin-1 but is not valid UTF-8 on its own, so this row passes only
        // if the declared charset is used.
        QTest::newRow("Latin-1 declared")
            << QByteArray("caf\xE9") << QByteArray("text/html; charset=ISO-8859-1") << 200
            << QStringLiteral("café");
        // The same text with the charset in quotes, in lower case and with no blank after the
        // semicolon.
        QTest::newRow("quoted charset")
            << QByteArray("caf\xE9") << QByteArray("text/html;charset=\"iso-8859-1\"") << 200
            << QStringLiteral("café");
        // An empty content type makes the site leave the header out altogether.
        QTest::newRow("none declared: UTF-8") << word.toUtf8() << QByteArray() << 200 << word;
        // The server answered; the callers judge the text, not the status.
        QTest::newRow("error status") << QByteArray("ERROR busy") << QByteArray("text/plain") << 500
                                      << QStringLiteral("ERROR busy");
    }
    void decodesTheReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QString, text);

        TestSite site;
        site.setReply(body, contentType, status);
        const web::PostResult result = postForm(site.url(QStringLiteral("http")), {}, 5000);
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        QCOMPARE(result.text(), text);
    }

    // Uses plain postForm, which has not been told about the test authority. The handshake fails
    // before any form data is sent, so the site must have recorded nothing.
    void untrustedCertificateFails()
    {
        TestSite site(&m_certificates);
        const web::PostResult result = postForm(site.url(QStringLiteral("https")),
                                                {{QStringLiteral("a"), QStringLiteral("b")}}, 5000);
        QVERIFY(!result.succeeded());
        QVERIFY(!result.errorMessage().isEmpty());
        QVERIFY(result.text().isEmpty());
        QVERIFY(site.requests.isEmpty());
    }

    void silentServerFailsAfterTheTimeout()
    {
        TestSite site;
        // The site still reads and records the request but sends nothing back, so only the timeout
        // can end the call.
        site.setAnswering(false);
        QElapsedTimer clock;
        clock.start();
        const web::PostResult result = postForm(site.url(QStringLiteral("http")), {}, 400);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!result.succeeded());
        QVERIFY(!result.errorMessage().isEmpty());
        // The request did arrive, and running out of time did not cause a second one.
        QCOMPARE(site.requests.size(), 1);
        // The lower bound lies under the 400 ms asked for because Qt's coarse timers may fire up
        // to 5% early, here at 380 ms. The upper one leaves room for a slow machine.
        QVERIFY2(elapsed >= 350 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    }

    void refusedConnectionFailsAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        const web::PostResult result =
            postForm(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), {}, 10000);
        QVERIFY(!result.succeeded());
        QVERIFY(!result.errorMessage().isEmpty());
        // The limit is far below the 10 s timeout, so passing shows that the refusal itself ended
        // the call.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

// Sockets and timers need only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPostForm)
#include "tst_postform.moc"
