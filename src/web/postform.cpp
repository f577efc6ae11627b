#include "postform.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

#include <memory>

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

} // namespace

QByteArray encodeForm(const FormFields &fields)
{
    QByteArray body;
    for (const FormField &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += field.name.toUtf8().toPercentEncoding();
        body += '=';
        body += field.value.toUtf8().toPercentEncoding();
    }
    return body;
}

PostResult postForm(const QString &url, const FormFields &fields, int timeoutMs,
                    const PostTrust &trust)
{
    // A manager per call: nothing is shared between calls or threads, and it
    // is gone before we return.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(timeoutMs);
    // HTTP/1.1 only, so the header below goes out as written.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (url.toLower().startsWith(QLatin1String("https://"))) {
        request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!trust.extraAuthorities.isEmpty())
            ssl.addCaCertificates(trust.extraAuthorities);
        request.setSslConfiguration(ssl);
    }

    std::unique_ptr<QNetworkReply> reply(manager.post(request, encodeForm(fields)));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply->isFinished()) {
        // The thread was told to quit: give up now.
        reply->abort();
        return PostResult::failure(QStringLiteral("Operation canceled"));
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error != QNetworkReply::NoError && !(answered && isHttpStatusError(error)))
        return PostResult::failure(reply->errorString());
    return PostResult::reply(
        decodeBody(reply->readAll(), reply->rawHeader(QByteArrayLiteral("Content-Type"))));
}

PostFunction systemPost()
{
    return [](const QString &url, const FormFields &fields, int timeoutMs) {
        return postForm(url, fields, timeoutMs);
    };
}

PostResult runBesideEventLoop(const std::function<PostResult()> &job)
{
    PostResult result = PostResult::failure(QStringLiteral("Not run"));
    std::unique_ptr<QThread> thread(QThread::create([&result, &job] { result = job(); }));
    QEventLoop loop;
    // Queued: finished() comes from the worker; quit() reaches the loop even
    // when the job ends before exec() starts.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}

} // namespace web
