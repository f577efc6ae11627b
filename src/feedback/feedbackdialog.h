#pragma once

#include "identity/identity.h"
#include "web/siteclient.h"
#include "widgets/busycursor.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

namespace desktop {
class Dialogs;
class Shell;
} // namespace desktop

namespace Ui {
class FeedbackDialog;
}

namespace feedback {

enum class Choice
{
    None,
    Like,
    Dislike
};

inline constexpr int MaxMessageLength = 10000;
inline constexpr std::chrono::milliseconds PostTimeout{3000};

// The rules of sending, without the window.

// Leading and trailing blanks and control characters removed.
QString trimControls(const QString &text);
// The message cut to the limit in UTF-16 units, never inside a character
// as the reader sees it (a grapheme cluster).
QString limitedMessage(const QString &text);

// Whether the whole address matches the site's e-mail pattern.
bool isValidEmail(const QString &address);
// The "feedback" field as the site reads it: the choice's line ("I like
// it!" or "I dislike it!") ended by a carriage return, the site's line
// break, before the message.
QString feedbackText(Choice choice, const QString &message);
// The form sent to the site; "email" only with an address.
web::FormFields feedbackFields(const QString &title, const QString &version,
                               const QString &feedback, const QString &email);
// "OK", with blanks and control characters around it, is the only success.
bool isDelivered(const QString &reply);

// Lets the user say what they like or dislike about `product` and posts it
// to the maker's site at `host`. Open it modally and anew each time. While
// the post is under way the window takes no input; closing it then ends
// the post.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize Size{525, 326};

    FeedbackDialog(const identity::Identity &product, desktop::Dialogs &dialogs,
                   desktop::Shell &shell, web::SiteClient &site, const QString &host,
                   QWidget *parent = nullptr);
    ~FeedbackDialog() override;

    Choice choice() const;
    bool isSending() const { return m_call != nullptr; }

Q_SIGNALS:
    // The post is over, delivered or not, and its box was shown.
    void sendFinished();

public Q_SLOTS:
    void send();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void choose(Choice clicked);
    void limitMessage();
    void setBusy(bool busy);
    void stopSending();
    void answered(const web::PostResult &result);

    std::unique_ptr<Ui::FeedbackDialog> m_ui;
    identity::Identity m_product;
    desktop::Dialogs &m_dialogs;
    desktop::Shell &m_shell;
    web::SiteClient &m_site;
    QString m_host;
    QPointer<web::SiteCall> m_call;
    widgets::BusyCursor m_waitCursor{Qt::WaitCursor};
};

} // namespace feedback
