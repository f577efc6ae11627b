#pragma once

#include "web/siteclient.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A certificate authority and a server certificate for 127.0.0.1, made with
// the openssl tool when the tests run. Only tests that ask for it trust it.
class TestCertificates
{
public:
    TestCertificates();

    bool isValid() const { return !m_authority.isNull() && !m_key.isNull(); }
    QString error() const { return m_error; }
    QSslCertificate authority() const { return m_authority; }
    QSslCertificate certificate() const { return m_certificate; }
    QSslKey key() const { return m_key; }

private:
    bool run(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
    QSslCertificate m_authority;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

struct ReceivedRequest
{
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // The body read as a form, in order.
    web::FormFields fields() const;
};

// A small HTTP/1.1 server on 127.0.0.1, on a port the system picks, plain or
// with TLS. It answers every complete request with the reply set, or never.
class TestSite : public QObject
{
    Q_OBJECT

public:
    // Plain when `certificates` is null.
    explicit TestSite(const TestCertificates *certificates = nullptr);
    ~TestSite() override;

    bool isListening() const;
    quint16 port() const;
    // "127.0.0.1:<port>", the form the program takes its site's host in.
    QString host() const;
    QString url(const QString &scheme, const QString &path = QStringLiteral("/")) const;

    void setReply(const QByteArray &body,
                  const QByteArray &contentType = QByteArrayLiteral("text/html; charset=UTF-8"),
                  int status = 200);
    void setAnswering(bool answering) { m_answering = answering; }

    QList<ReceivedRequest> requests;
    int connections = 0;
    // Connections closed by the client or by the server.
    int closedConnections = 0;
    // Called with each complete request before the answer goes out.
    std::function<void(const ReceivedRequest &)> onRequest;
    // When set, writes the answer in place of the reply set above: for
    // answers that drip, stall, redirect or never end.
    std::function<void(QTcpSocket *, const ReceivedRequest &)> responder;

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    QByteArray m_body;
    QByteArray m_contentType;
    int m_status = 200;
    bool m_answering = true;
};

// Starts an answer that never ends in time: a 200 header promising a
// body within the client's bound, `first`, then one byte every 20 ms.
void dripAnswer(QTcpSocket *socket, const QByteArray &first);

// Waits for the call's report and gives its tries; none when it never
// reported.
QList<web::PostResult> waitForTries(web::SiteCall *call, int timeoutMs = 60000);

// Fields as "name=value" lines, for comparing with readable failures.
QStringList fieldLines(const web::FormFields &fields);

// A port on 127.0.0.1 where nothing listens (taken and given back).
quint16 closedPort();
