/*
 * Posts a form to one or more addresses in turn without blocking the caller. SiteClient owns the
 * network manager and creates a SiteCall per post, which works through its URLs until one answers.
 * m_tries gets one result per ended try, so its size is also the index of the next URL. A try ends
 * in tryEnded() when the reply finishes, or in fail() when it is too slow or too long; both go on
 * to startTry() or emit finished() and schedule the call's deletion. So result() has to be read
 * before control returns to the event loop.
 */
#include "siteclient.h"

#include "siteaddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringDecoder>

#include <utility>

namespace web {

namespace {

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetPattern(
        QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetPattern.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        // A character set name that Qt does not know leaves the decoder invalid, and the body is
        // then read as UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// Qt reports HTTP error statuses as errors; the server did answer, though,
// and the callers judge the text by their own rules.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

QString tooLongMessage()
{
    return SiteCall::tr("The reply is longer than %1 bytes").arg(MaxReplySize);
}

} // namespace

QByteArray encodeForm(const FormFields &fields)
{
    QByteArray body;
    for (const FormField &field : fields) {
        if (!body.isEmpty())
            body += '&';
        // A value of "a b&c" travels as a%20b%26c, so a separator inside a field cannot split it.
        body += field.name.toUtf8().toPercentEncoding();
        body += '=';
        body += field.value.toUtf8().toPercentEncoding();
    }
    return body;
}

SiteCall::SiteCall(QNetworkAccessManager &manager, QList<QUrl> urls, QByteArray body,
                   std::chrono::milliseconds timeout, QList<QSslCertificate> extraAuthorities,
                   QObject *parent)
    : QObject(parent), m_manager(manager), m_urls(std::move(urls)), m_body(std::move(body)),
      m_timeout(timeout), m_extraAuthorities(std::move(extraAuthorities))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        //: %1 is a number of milliseconds.
        fail(tr("No complete reply within %1 ms").arg(m_timeout.count()));
    });
}

SiteCall::~SiteCall()
{
    dropReply();
}

PostResult SiteCall::result() const
{
    //: Why a call to the web site has no result: it was never sent.
    return m_tries.isEmpty() ? PostResult::failure(tr("Not sent")) : m_tries.last();
}

// Ends the call without emitting finished(); emptying m_urls makes a startTry() still in the queue
// return at once.
void SiteCall::abort()
{
    dropReply();
    m_deadline.stop();
    m_urls.clear();
    deleteLater();
}

void SiteCall::startTry()
{
    if (m_tries.size() >= m_urls.size())
        return; // aborted before it started
    const QUrl url = m_urls.at(m_tries.size());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // HTTP/1.1 only, so the header below goes out as written.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The form never follows a redirect off the site it was meant for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_extraAuthorities.isEmpty())
            ssl.addCaCertificates(m_extraAuthorities);
        request.setSslConfiguration(ssl);
    }

    m_received.clear();
    m_reply = m_manager.post(request, m_body);
    m_reply->setParent(this);
    // Qt stops reading from the connection once this much waits unread.
    m_reply->setReadBufferSize(MaxReplySize + 1);
    // Refuses a reply by its declared length before the body is in; one that declares no length is
    // caught by the count in readSome().
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxReplySize)
            fail(tooLongMessage());
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &SiteCall::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &SiteCall::tryEnded);
    // The deadline covers the whole try, and progress does not extend it. It starts anew for each
    // URL, so two addresses at 10 s each can take 20 s.
    m_deadline.start(m_timeout);
}

// Reads at most one byte beyond the limit; that byte tells a reply that is too long from one that
// just fits. False means fail() has ended this try and may already have started the next, so the
// caller must leave m_reply and m_received alone.
bool SiteCall::readSome()
{
    m_received += m_reply->read(MaxReplySize + 1 - m_received.size());
    return m_received.size() <= MaxReplySize || !fail(tooLongMessage());
}

void SiteCall::tryEnded()
{
    m_deadline.stop();
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool answered = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // An HTTP error status counts as an answer here and does not lead to the next URL; a transport
    // or TLS failure does.
    if (error != QNetworkReply::NoError && !(answered && isHttpStatusError(error))) {
        const QString message = m_reply->errorString();
        dropReply();
        m_tries.append(PostResult::failure(message));
    } else {
        // Bytes may still wait unread when finished() arrives, so the rest is fetched first.
        if (!readSome())
            return; // too long: fail() has taken over
        // Read now because dropReply() clears m_reply.
        const QByteArray contentType = m_reply->rawHeader(QByteArrayLiteral("Content-Type"));
        dropReply();
        m_tries.append(PostResult::reply(decodeBody(m_received, contentType)));
    }
    m_received.clear();
    if (!m_tries.last().succeeded() && m_tries.size() < m_urls.size()) {
        startTry();
        return;
    }
    Q_EMIT finished();
    // Deferred, so handlers of finished() can still read result(). They must not delete the call
    // directly, as it is still in use here.
    deleteLater();
}

bool SiteCall::fail(const QString &message)
{
    if (!m_reply)
        return false;
    // Ends the try as a failed one; the reply's own report is not wanted.
    dropReply();
    m_deadline.stop();
    m_received.clear();
    m_tries.append(PostResult::failure(message));
    if (m_tries.size() < m_urls.size()) {
        startTry();
        return true;
    }
    Q_EMIT finished();
    deleteLater();
    return true;
}

void SiteCall::dropReply()
{
    if (!m_reply)
        return;
    // m_reply is cleared and the signals are cut before abort(), because abort() emits finished()
    // itself and would otherwise run tryEnded(). The deletion is deferred since this can run
    // inside one of the reply's own signals.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

SiteClient::SiteClient(QObject *parent)
    : SiteClient(std::make_unique<QNetworkAccessManager>(), parent)
{
}

SiteClient::SiteClient(std::unique_ptr<QNetworkAccessManager> manager, QObject *parent)
    : QObject(parent), m_manager(std::move(manager))
{
}

// Left to the QObject destructor, the calls would be deleted after m_manager was already gone.
SiteClient::~SiteClient()
{
    // The calls go before the manager that made their replies.
    qDeleteAll(findChildren<SiteCall *>(Qt::FindDirectChildrenOnly));
}

void SiteClient::addAuthorities(const QList<QSslCertificate> &authorities)
{
    // Each call takes its copy of the list when it is created, so additions apply to later calls
    // only.
    m_extraAuthorities += authorities;
}

SiteCall *SiteClient::post(const QUrl &url, const FormFields &fields,
                           std::chrono::milliseconds timeout)
{
    return start({url}, fields, timeout);
}

SiteCall *SiteClient::postToSite(const QString &host, const QString &path, const FormFields &fields,
                                 std::chrono::milliseconds timeout)
{
    return start({siteAddress(QStringLiteral("https"), path, host),
                  siteAddress(QStringLiteral("http"), path, host)},
                 fields, timeout);
}

SiteCall *SiteClient::start(QList<QUrl> urls, const FormFields &fields,
                            std::chrono::milliseconds timeout)
{
    auto *call = new SiteCall(*m_manager, std::move(urls), encodeForm(fields), timeout,
                              m_extraAuthorities, this);
    // Started from the event loop, so the caller connects to finished()
    // before anything can come of it.
    QMetaObject::invokeMethod(call, &SiteCall::startTry, Qt::QueuedConnection);
    return call;
}

} // namespace web
