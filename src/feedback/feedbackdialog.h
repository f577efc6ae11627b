#pragma once

#include "web/postform.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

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
inline constexpr int PostTimeoutMs = 3000;

// The rules of sending, without the window.

// Whether the whole address matches the site's e-mail pattern.
bool isValidEmail(const QString &address);
// The choice's line ("I like it!" or "I dislike it!" and CR) before the message.
QString feedbackText(Choice choice, const QString &message);
// The form sent to the site; "email" only with an address.
web::FormFields feedbackFields(const QString &title, const QString &version,
                               const QString &feedback, const QString &email);
// "OK", with blanks and control characters around it, is the only success.
bool isDelivered(const QString &reply);

// Who the feedback is about.
struct Product
{
    QString productName;
    QString title;   // "<company> - <product>"
    QString version; // "major.minor"
};

// Lets the user say what they like or dislike and posts it to the maker's
// site. Open it modally and anew each time.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    FeedbackDialog(const Product &product, platform::Dialogs &dialogs, platform::Shell &shell,
                   web::PostFunction post, const QString &host, QWidget *parent = nullptr);
    ~FeedbackDialog() override;

    Choice choice() const;
    bool isSending() const { return m_sending; }

public Q_SLOTS:
    void send();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void choose(Choice clicked);
    void limitMessage();

    std::unique_ptr<Ui::FeedbackDialog> m_ui;
    Product m_product;
    platform::Dialogs &m_dialogs;
    platform::Shell &m_shell;
    web::PostFunction m_post;
    QString m_host;
    bool m_sending = false;
};

} // namespace feedback
