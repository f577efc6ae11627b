#include "feedbackdialog.h"

#include "ui_feedbackdialog.h"

#include "platform/dialogs.h"
#include "platform/shell.h"
#include "web/siteaddress.h"
#include "web/updaterules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QRegularExpression>
#include <QTextCursor>

static void initFeedbackResources()
{
    Q_INIT_RESOURCE(feedback);
}

namespace feedback {

namespace {

const QString FeedbackPath = QStringLiteral("/php/feedback.php");

// Unselected in the button's colours, selected in the highlight's; the
// frame says raised or pressed.
const QString ChoiceStyle = QStringLiteral(
    "QToolButton { background: palette(button); color: palette(button-text);"
    " border: 2px outset palette(mid); padding: 2px 6px; }"
    "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
    " border: 2px inset palette(dark); }");

// Runs the post beside the window's event loop, with the busy pointer and
// no input, and puts everything back afterwards.
class BusyWindow
{
public:
    explicit BusyWindow(QWidget *window, bool &busy) : m_window(window), m_busy(busy)
    {
        m_busy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_window->setEnabled(false);
    }
    ~BusyWindow()
    {
        m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    QWidget *m_window;
    bool &m_busy;
};

} // namespace

bool isValidEmail(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const QRegularExpressionMatch match = pattern.match(address);
    return match.hasMatch() && match.capturedLength() > 0;
}

QString feedbackText(Choice choice, const QString &message)
{
    switch (choice) {
    case Choice::Like:
        return QStringLiteral("I like it!\r") + message;
    case Choice::Dislike:
        return QStringLiteral("I dislike it!\r") + message;
    case Choice::None:
        break;
    }
    return message;
}

web::FormFields feedbackFields(const QString &title, const QString &version,
                               const QString &feedback, const QString &email)
{
    web::FormFields fields{
        {QStringLiteral("cmd"), QStringLiteral("feedback")},
        {QStringLiteral("appname"), title},
        {QStringLiteral("version"), version},
        {QStringLiteral("feedback"), feedback},
    };
    if (!email.isEmpty())
        fields.append({QStringLiteral("email"), email});
    return fields;
}

bool isDelivered(const QString &reply)
{
    return web::trimControls(reply) == QLatin1String("OK");
}

FeedbackDialog::FeedbackDialog(const Product &product, platform::Dialogs &dialogs,
                               platform::Shell &shell, web::PostFunction post, const QString &host,
                               QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FeedbackDialog>()), m_product(product),
      m_dialogs(dialogs), m_shell(shell), m_post(std::move(post)), m_host(host)
{
    initFeedbackResources();
    m_ui->setupUi(this);
    setWindowTitle(m_product.productName + QStringLiteral(" feedback"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_ui->likeButton->setStyleSheet(ChoiceStyle);
    m_ui->dislikeButton->setStyleSheet(ChoiceStyle);
    m_ui->messageEdit->setFocus();

    connect(m_ui->likeButton, &QToolButton::clicked, this, [this] { choose(Choice::Like); });
    connect(m_ui->dislikeButton, &QToolButton::clicked, this, [this] { choose(Choice::Dislike); });
    connect(m_ui->messageEdit, &QPlainTextEdit::textChanged, this, &FeedbackDialog::limitMessage);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &FeedbackDialog::send);
}

FeedbackDialog::~FeedbackDialog() = default;

Choice FeedbackDialog::choice() const
{
    if (m_ui->likeButton->isChecked())
        return Choice::Like;
    if (m_ui->dislikeButton->isChecked())
        return Choice::Dislike;
    return Choice::None;
}

void FeedbackDialog::choose(Choice clicked)
{
    // The clicked choice has already toggled; a newly selected one
    // unselects the other.
    QToolButton *button = clicked == Choice::Like ? m_ui->likeButton : m_ui->dislikeButton;
    QToolButton *other = clicked == Choice::Like ? m_ui->dislikeButton : m_ui->likeButton;
    if (button->isChecked())
        other->setChecked(false);
}

void FeedbackDialog::limitMessage()
{
    QPlainTextEdit *edit = m_ui->messageEdit;
    const QString text = edit->toPlainText();
    if (text.size() <= MaxMessageLength)
        return;
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text.left(MaxMessageLength));
    edit->moveCursor(QTextCursor::End);
}

void FeedbackDialog::send()
{
    if (m_sending)
        return;
    const QString message = web::trimControls(m_ui->messageEdit->toPlainText());
    if (message.isEmpty()) {
        m_ui->messageEdit->setFocus();
        m_shell.beep();
        return;
    }
    const QString feedback = feedbackText(choice(), message);
    const QString email = web::trimControls(m_ui->emailEdit->text());
    if (!email.isEmpty() && !isValidEmail(email)) {
        m_ui->emailEdit->setFocus();
        m_dialogs.showMessage(this, QStringLiteral("Invalid e-mail address!"),
                              QStringLiteral("Failure"), platform::MessageIcon::Error);
        return;
    }

    const web::FormFields fields =
        feedbackFields(m_product.title, m_product.version, feedback, email);
    QString reply;
    {
        const BusyWindow busy(this, m_sending);
        const web::PostFunction post = m_post;
        const QString host = m_host;
        reply =
            web::runBesideEventLoop([&post, &host, &fields] {
                const web::PostResult secure =
                    post(web::siteAddress(QStringLiteral("https"), FeedbackPath, host).toString(),
                         fields, PostTimeoutMs);
                if (secure.succeeded())
                    return secure;
                return post(web::siteAddress(QStringLiteral("http"), FeedbackPath, host).toString(),
                            fields, PostTimeoutMs);
            }).text();
    }

    if (isDelivered(reply)) {
        m_dialogs.showMessage(this, QStringLiteral("Your feedback is received.\r\rThank you!"),
                              QStringLiteral("Success"), platform::MessageIcon::Information);
        accept();
        return;
    }
    m_dialogs.showMessage(this,
                          QStringLiteral("Something went wrong. Your feedback could not be "
                                         "delivered.\r\rPlease try again later."),
                          QStringLiteral("Failure"), platform::MessageIcon::Error);
}

void FeedbackDialog::closeEvent(QCloseEvent *event)
{
    // The post runs beside the event loop; the window waits for it.
    if (m_sending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FeedbackDialog::reject()
{
    if (!m_sending)
        QDialog::reject();
}

} // namespace feedback
