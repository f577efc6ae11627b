#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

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

// The fields as an application/x-www-form-urlencoded body: names and values
// percent-encoded from UTF-8, joined by "=" and "&" in list order.
QByteArray encodeForm(const FormFields &fields);

// Replies the program understands are a few short lines; anything longer
// than this is not read on and fails the call.
inline constexpr qint64 MaxReplySize = qint64(64) * 1024;

// One call to the site: one post, or the secure post and its plain retry.
// It reports once, by finished(), and deletes itself afterwards. abort()
// ends it at once without a report; so does the client's end.
class SiteCall : public QObject
{
    Q_OBJECT

public:
    ~SiteCall() override;

    // The result of each try, in order: one, or two when the secure try
    // failed and the plain one followed.
    const QList<PostResult> &tries() const { return m_tries; }
    // The last try's result: what the call came to.
    PostResult result() const;

public Q_SLOTS:
    void abort();

Q_SIGNALS:
    // Read tries() and result() in the slot; the call goes afterwards.
    void finished();

private:
    friend class SiteClient;
    SiteCall(QNetworkAccessManager &manager, QList<QUrl> urls, QByteArray body,
             std::chrono::milliseconds timeout, QList<QSslCertificate> extraAuthorities,
             QObject *parent);

    void startTry();
    // Reads what has come. False when that was too much: fail() has ended
    // the try, and m_reply is no longer the one read.
    bool readSome();
    void tryEnded();
    void dropReply();
    // Ends the try under way as failed and moves on: the next try, or the
    // report. True when there was a try to end; the caller then leaves the
    // call alone, since m_reply may be the next try's by now.
    bool fail(const QString &message);

    QNetworkAccessManager &m_manager;
    QList<QUrl> m_urls;
    QByteArray m_body;
    std::chrono::milliseconds m_timeout;
    QList<QSslCertificate> m_extraAuthorities;
    QList<PostResult> m_tries;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_received;
    QTimer m_deadline;
};

// Posts forms to the maker's web site, on the thread it lives on, without
// blocking: every call reports by its finished() signal. One network
// manager serves all calls. Destroying the client ends the calls under way
// at once, so quitting never waits on the network.
class SiteClient : public QObject
{
    Q_OBJECT

public:
    explicit SiteClient(QObject *parent = nullptr);
    // Calls go through `manager`: a test's, whose replies do what Qt's own
    // cannot be made to.
    explicit SiteClient(std::unique_ptr<QNetworkAccessManager> manager, QObject *parent = nullptr);
    ~SiteClient() override;

    // Production trusts the system's authorities only; a test adds that of
    // its own local server. Certificates are checked on every path.
    void addAuthorities(const QList<QSslCertificate> &authorities);

    // Posts to `url` once. A URL starting with "https://" (any case) closes
    // its connection after the reply. `timeout` bounds the whole call,
    // connecting included. The body is decoded by its declared character
    // set, UTF-8 when none; a reply with an HTTP error status still counts
    // as a reply. Transport and TLS failures, the deadline and a body over
    // MaxReplySize fail the call.
    SiteCall *post(const QUrl &url, const FormFields &fields, std::chrono::milliseconds timeout);

    // Posts to `path` on `host` over https and, only when that fails, once
    // more over plain http; each try has `timeout`.
    SiteCall *postToSite(const QString &host, const QString &path, const FormFields &fields,
                         std::chrono::milliseconds timeout);

private:
    SiteCall *start(QList<QUrl> urls, const FormFields &fields, std::chrono::milliseconds timeout);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QList<QSslCertificate> m_extraAuthorities;
};

} // namespace web
