#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>

namespace web {

// One form field; fields travel in list order.
struct FormField
{
    QString name;
    QString value;
};
using FormFields = QList<FormField>;

// The two outcomes of a post: the reply's text, or an error with a message.
class PostResult
{
public:
    static PostResult reply(QString text) { return PostResult(true, std::move(text)); }
    static PostResult failure(QString message) { return PostResult(false, std::move(message)); }

    bool succeeded() const { return m_succeeded; }
    // The reply's text; empty after a failure.
    QString text() const { return m_succeeded ? m_text : QString(); }
    // The error's message; empty after a success.
    QString errorMessage() const { return m_succeeded ? QString() : m_text; }

private:
    PostResult(bool succeeded, QString text) : m_succeeded(succeeded), m_text(std::move(text)) {}

    bool m_succeeded = false;
    QString m_text;
};

// Extra trust for a post. Production code passes nothing: only the system's
// certificate authorities are trusted. Tests add the authority of their own
// local server here; certificates are checked on every path.
struct PostTrust
{
    QList<QSslCertificate> extraAuthorities;
};

// The fields as an application/x-www-form-urlencoded body: names and values
// percent-encoded from UTF-8, joined by "=" and "&" in list order.
QByteArray encodeForm(const FormFields &fields);

// Posts the fields to `url` and blocks the calling thread, in an event loop
// of its own, until the reply arrives or `timeoutMs` passes without progress
// (connecting included). A URL starting with "https://" (any case) closes
// its connection after the reply. The reply body is decoded by its declared
// character set, UTF-8 when it declares none. A reply that carries an HTTP
// error status still counts as a reply; transport and TLS failures fail.
// When the calling thread is asked to quit (QThread::quit), the wait ends
// at once with a failure.
PostResult postForm(const QString &url, const FormFields &fields, int timeoutMs,
                    const PostTrust &trust = {});

// What the update check and the feedback window call to post: postForm, or
// the same with a test's trust.
using PostFunction =
    std::function<PostResult(const QString &url, const FormFields &fields, int timeoutMs)>;

// postForm with the system's trust only.
PostFunction systemPost();

// Runs `job` on a thread of its own and waits for it in a local event loop,
// so the calling window keeps painting meanwhile.
PostResult runBesideEventLoop(const std::function<PostResult()> &job);

} // namespace web
