/*
 * Collects a message, an optional like or dislike and an optional e-mail address, posts them as a
 * form and reports the outcome. The free functions hold the text rules and know nothing of the
 * window; send() runs the input through them and starts the call. The pending call, m_call, is the
 * state the rest turns on: answered() and stopSending() clear it and lift the busy state that
 * send() set. A failed post leaves the window open with its text, so the user can send again.
 */
#include "feedbackdialog.h"

#include "ui_feedbackdialog.h"

#include "desktop/dialogs.h"
#include "desktop/shell.h"

#include <QCloseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextCursor>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stands outside.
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

} // namespace

// Everything up to U+0020 counts as blank, while wider blanks such as U+00A0 stay. For text of
// blanks alone, begin meets end and the result is empty.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

QString limitedMessage(const QString &text)
{
    if (text.size() <= MaxMessageLength)
        return text;
    // What the reader sees as one character (a flag, a family joined by
    // zero-width joiners, a skin tone, a keycap) may take many units; the
    // limit must not cut it apart.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // A family emoji of 11 units that starts at 9995 spans position 10000; the step back then goes
    // to 9995, so the result may be shorter than the limit.
    characters.setPosition(MaxMessageLength);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(characters.position());
}

bool isValidEmail(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const QRegularExpressionMatch match = pattern.match(address);
    return match.hasMatch() && match.capturedLength() > 0;
}

// The length limit covers the message alone: 10000 units with a dislike go out as 10014.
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
    // The comparison is exact, so "ok" or a page that merely contains OK counts as a failure.
    return trimControls(reply) == QLatin1String("OK");
}

// `product` and `host` are copied, while `dialogs`, `shell` and `site` are kept as references and
// must outlive the window.
FeedbackDialog::FeedbackDialog(const identity::Identity &product, desktop::Dialogs &dialogs,
                               desktop::Shell &shell, web::SiteClient &site, const QString &host,
                               QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FeedbackDialog>()), m_product(product),
      m_dialogs(dialogs), m_shell(shell), m_site(site), m_host(host)
{
    initFeedbackResources();
    m_ui->setupUi(this);
    //: The window's title; %1 is the program's name.
    setWindowTitle(tr("%1 feedback").arg(m_product.productName));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Size);
    m_ui->likeButton->setStyleSheet(ChoiceStyle);
    m_ui->dislikeButton->setStyleSheet(ChoiceStyle);
    m_ui->messageEdit->setFocus();

    connect(m_ui->likeButton, &QToolButton::clicked, this, [this] { choose(Choice::Like); });
    connect(m_ui->dislikeButton, &QToolButton::clicked, this, [this] { choose(Choice::Dislike); });
    connect(m_ui->messageEdit, &QPlainTextEdit::textChanged, this, &FeedbackDialog::limitMessage);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &FeedbackDialog::send);

    // Centred on the screen rather than over the main window.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // rect() already has the fixed size set above. On a free area of 1920 x 1040 at the origin,
    // the centres (959, 519) and (262, 162) put the window at (697, 357).
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

FeedbackDialog::~FeedbackDialog()
{
    // The members still exist here, so a post under way can be aborted and the wait pointer given
    // back.
    stopSending();
}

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
    // A second click on the selected choice leaves both unchecked, which choice() reads as None.
    if (button->isChecked())
        other->setChecked(false);
}

void FeedbackDialog::limitMessage()
{
    QPlainTextEdit *edit = m_ui->messageEdit;
    const QString text = edit->toPlainText();
    if (text.size() <= MaxMessageLength)
        return;
    // Without the blocker, setPlainText() would enter this slot again through textChanged.
    const QSignalBlocker blocker(edit);
    edit->setPlainText(limitedMessage(text));
    // setPlainText() puts the cursor at the start; typing should go on at the end.
    edit->moveCursor(QTextCursor::End);
}

void FeedbackDialog::send()
{
    // This is a public slot, so it can be called even while the window is disabled.
    if (isSending())
        return;
    const QString message = trimControls(m_ui->messageEdit->toPlainText());
    // Tested before feedbackText() adds its line, so a choice without a message is not sent.
    if (message.isEmpty()) {
        m_ui->messageEdit->setFocus();
        m_shell.beep();
        return;
    }
    const QString feedback = feedbackText(choice(), message);
    const QString email = trimControls(m_ui->emailEdit->text());
    if (!email.isEmpty() && !isValidEmail(email)) {
        m_ui->emailEdit->setFocus();
        m_dialogs.showMessage(this, tr("Invalid e-mail address!"), tr("Failure"),
                              desktop::MessageIcon::Error);
        return;
    }

    m_call = m_site.postToSite(m_host, FeedbackPath,
                               feedbackFields(m_product.title, m_product.version, feedback, email),
                               PostTimeout);
    web::SiteCall *call = m_call;
    // The call is the sender of the signal, so the pointer is valid when the lambda runs. With
    // `this` as context, the connection ends with the dialog.
    connect(call, &web::SiteCall::finished, this, [this, call] { answered(call->result()); });
    setBusy(true);
}

void FeedbackDialog::setBusy(bool busy)
{
    // No input and the wait pointer while the site is asked.
    m_waitCursor.setBusy(busy);
    setEnabled(!busy);
}

void FeedbackDialog::answered(const web::PostResult &result)
{
    // Cleared before a box opens: while it is shown, isSending() is already false and closing the
    // dialog finds no call to abort.
    m_call = nullptr;
    setBusy(false);
    if (isDelivered(result.text())) {
        m_dialogs.showMessage(this, tr("Your feedback is received.\n\nThank you!"), tr("Success"),
                              desktop::MessageIcon::Information);
        Q_EMIT sendFinished();
        accept();
        return;
    }
    m_dialogs.showMessage(this,
                          tr("Something went wrong. Your feedback could not be "
                             "delivered.\n\nPlease try again later."),
                          tr("Failure"), desktop::MessageIcon::Error);
    Q_EMIT sendFinished();
}

// One closing may come here several times, through closeEvent(), reject() and the destructor;
// after the first, m_call is empty and nothing happens.
void FeedbackDialog::stopSending()
{
    // Closing while the site is asked ends the post; nothing is reported.
    if (!m_call)
        return;
    m_call->abort();
    m_call = nullptr;
    setBusy(false);
}

void FeedbackDialog::closeEvent(QCloseEvent *event)
{
    stopSending();
    QDialog::closeEvent(event);
}

// A reject() from a key or from code brings no close event, so this path has to end the post
// itself.
void FeedbackDialog::reject()
{
    stopSending();
    QDialog::reject();
}

} // namespace feedback
