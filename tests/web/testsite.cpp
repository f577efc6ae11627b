/*
 * Gives the web tests a local server to talk to: it makes short-lived certificates with openssl,
 * accepts connections plain or over TLS, records each complete request and sends back a set reply.
 * A connection goes from accept() to readFrom(), which gathers bytes until a request is whole,
 * stores it, tells onRequest, and then lets either the responder or the stored reply answer. All
 * of this is driven by signals in the thread that owns the site, so nothing is served unless that
 * thread processes events. The free functions at the end help tests wait for calls, stall answers
 * and compare fields.
 */
#include "testsite.h"

#include <QHostAddress>

#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cctype>

#include "testfiles.h"

// Works in three openssl runs whose order matters: the authority's key and certificate, then the
// server's key and signing request, then the server certificate signed by that authority. The last
// run reads files from both earlier ones. The first failure skips the rest and leaves the
// certificates null, so isValid() is false and error() holds the tool's output.
TestCertificates::TestCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const auto file = [this](const char *name) {
        return m_dir.filePath(QString::fromLatin1(name));
    };
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    writeFile(file("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                  "basicConstraints=CA:FALSE\n"
                                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                  "extendedKeyUsage=serverAuth\n");
    // With -nodes the keys are stored unencrypted; otherwise openssl would ask for a passphrase
    // and the key could not be loaded without one.
    if (!run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), ec,
              QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"),
              QStringLiteral("-keyout"), file("ca.key"), QStringLiteral("-out"), file("ca.pem"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=Tessaloom test authority"), QStringLiteral("-addext"),
              QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
              QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) ||
        !run({QStringLiteral("req"), QStringLiteral("-newkey"), ec, QStringLiteral("-pkeyopt"),
              curve, QStringLiteral("-nodes"), QStringLiteral("-keyout"), file("server.key"),
              QStringLiteral("-out"), file("server.csr"), QStringLiteral("-subj"),
              QStringLiteral("/CN=127.0.0.1")}) ||
        !run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
              file("server.csr"), QStringLiteral("-CA"), file("ca.pem"), QStringLiteral("-CAkey"),
              file("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
              file("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
              QStringLiteral("-extfile"), file("server.ext")}))
        return;
    m_authority = QSslCertificate(readFile(file("ca.pem")));
    m_certificate = QSslCertificate(readFile(file("server.pem")));
    // QSslKey has to be told the algorithm; it must match the "ec" given to -newkey above.
    m_key = QSslKey(readFile(file("server.key")), QSsl::Ec);
    if (!isValid())
        m_error = QStringLiteral("openssl wrote nothing usable");
}

bool TestCertificates::run(const QStringList &arguments)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("the openssl tool is not installed");
        return false;
    }
    QProcess process;
    // openssl reports problems on its error channel; merging the channels gets them into m_error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, arguments);
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

// readFrom() stores names in lower case, so the name asked for is lowered too. The first of
// several equal headers wins, and a missing header looks the same as an empty one.
QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name.toLower())
            return value;
    }
    return {};
}

web::FormFields ReceivedRequest::fields() const
{
    web::FormFields result;
    // Splitting an empty body would give one empty part, and so a field without a name.
    if (body.isEmpty())
        return result;
    for (QByteArray pair : body.split('&')) {
        // Has to come before percent-decoding: "a+%2B" becomes "a %2B" and then "a +". The other
        // way round, the encoded plus would turn into a blank as well.
        pair.replace('+', ' ');
        // Only the first "=" separates name and value; a part without one is a name with an empty
        // value.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        result.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return result;
}

TestSite::TestSite(const TestCertificates *certificates)
{
    if (certificates) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificates->certificate());
        ssl.setPrivateKey(certificates->key());
        // The site asks its clients for no certificate; whether the client trusts the site is left
        // to the client.
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(ssl);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Several connections may be waiting, so the queue is emptied until it gives null.
        // QSslServer queues a connection only after its TLS handshake succeeded, so failed
        // handshakes are not counted.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    // Port 0 lets the system choose a free one, which port() gives afterwards. A failure is not
    // reported here; tests ask isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
    setReply("OK");
}

// Defined here because the header only declares QTcpServer, and the unique_ptr needs the full type
// to delete it.
TestSite::~TestSite() = default;

bool TestSite::isListening() const
{
    return m_server->isListening();
}

quint16 TestSite::port() const
{
    return m_server->serverPort();
}

QString TestSite::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString TestSite::url(const QString &scheme, const QString &path) const
{
    return scheme + QStringLiteral("://") + host() + path;
}

void TestSite::setReply(const QByteArray &body, const QByteArray &contentType, int status)
{
    m_body = body;
    m_contentType = contentType;
    m_status = status;
}

void TestSite::accept(QTcpSocket *socket)
{
    ++connections;
    // The socket arrives as a child of the server; from here on it belongs to the site.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedConnections; });
    // Deletion is put off because abort() in readFrom() can emit this signal while that function
    // is still using the socket.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that came before readyRead was connected would raise no new signal, and the request
    // would wait for ever.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

// May run many times for one request. What has arrived so far is kept as a property of the socket,
// so connections do not mix.
void TestSite::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // Whatever does not start like HTTP (a TLS greeting on the plain port)
    // gets the connection closed, as a web server would.
    if (!buffer.isEmpty() && !std::isalpha(static_cast<unsigned char>(buffer.at(0)))) {
        socket->abort();
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // The headers are not complete yet; the next readyRead tries again with more bytes.
    if (headerEnd < 0)
        return;
    ReceivedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // value() gives an empty array where a part is missing, so a malformed first line does not
    // stop the test program.
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name == "content-length")
            length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headers ending at 100 and a length of 20, the
    // request is whole at 124 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Emptied before the callbacks and the answer, so that further bytes on this connection do not
    // bring the same request in again.
    socket->setProperty("buffer", QByteArray());
    requests.append(request);
    if (onRequest)
        onRequest(request);
    // The request is already recorded by now, so a test of a silent site can still see that it
    // arrived.
    if (!m_answering)
        return;
    // A responder takes over the socket entirely, closing included.
    if (responder) {
        responder(socket, request);
        return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n";
    if (!m_contentType.isEmpty())
        answer += "Content-Type: " + m_contentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(m_body.size()) +
              "\r\nConnection: close\r\n\r\n" + m_body;
    socket->write(answer);
    // Closes only after the bytes already written have gone out.
    socket->disconnectFromHost();
}

// The timer is a child of the socket and stops with it. At 50 bytes a second, the 60000 promised
// would take about 20 minutes.
void dripAnswer(QTcpSocket *socket, const QByteArray &first)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n" + first);
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("."); });
    timer->start(20);
}

// Copies the tries when the signal comes, since the call may be gone by the time the wait ends. A
// call destroyed without reporting also ends the wait, and the list is then empty.
QList<web::PostResult> waitForTries(web::SiteCall *call, int timeoutMs)
{
    QList<web::PostResult> tries;
    bool reported = false;
    const QPointer<web::SiteCall> watched(call);
    const QMetaObject::Connection connection =
        QObject::connect(call, &web::SiteCall::finished, call, [&] {
            tries = call->tries();
            reported = true;
        });
    if (!QTest::qWaitFor([&] { return reported || !watched; }, timeoutMs))
        qWarning("the call did not report in time");
    // The handler refers to local variables, so it must not stay connected after the return.
    QObject::disconnect(connection);
    return tries;
}

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which the server would give 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Values stay unencoded and in order, so repeated names and their sequence count in a comparison.
QStringList fieldLines(const web::FormFields &fields)
{
    QStringList lines;
    for (const web::FormField &field : fields)
        lines << field.name + QLatin1Char('=') + field.value;
    return lines;
}
