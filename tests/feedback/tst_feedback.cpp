/*
 * Drives the feedback window through its own controls and against a local test site, while message
 * boxes and shell calls are recorded instead of carried out. makeDialog opens the window, write
 * and clickSend fill and send it, and the tests then compare what the site received with the boxes
 * the window asked for. Sending goes on in the event loop, on the same thread as the site, so
 * tests that post have to wait for a box or a request before they check the outcome.
 */
#include "controls.h"
#include "feedback/feedbackdialog.h"
#include "recordingseams.h"
#include "testsite.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTcpSocket>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

using feedback::Choice;
using feedback::FeedbackDialog;

namespace {

// The tests see three of these texts from outside: the second stands in the window title, the
// third is sent as version and the fourth as appname.
const identity::Identity Product{QStringLiteral("KELDARO"), QStringLiteral("Tessaloom"),
                                 QStringLiteral("1.2"), QStringLiteral("KELDARO - Tessaloom")};

} // namespace

class TestFeedback : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    // The dialog is given these two recorders, and the tests read them afterwards. init empties
    // them before each test and each data row, so the counts start at zero.
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;
    // Lives from init to cleanup. The dialog works with it while it sends; the tests keep their
    // dialog in a local variable, so it is gone before cleanup releases the client.
    std::unique_ptr<web::SiteClient> m_site;

    std::unique_ptr<FeedbackDialog> makeDialog(const QString &host)
    {
        auto dialog = std::make_unique<FeedbackDialog>(Product, m_dialogs, m_shell, *m_site, host);
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("the dialog did not become active");
        return dialog;
    }
    static void write(QWidget *dialog, const QString &message, const QString &email = {})
    {
        control<QPlainTextEdit>(dialog, "messageEdit")->setPlainText(message);
        control<QLineEdit>(dialog, "emailEdit")->setText(email);
    }
    static void clickSend(QWidget *dialog)
    {
        QTest::mouseClick(control<QPushButton>(dialog, "sendButton"), Qt::LeftButton);
    }
    QStringList captions() const
    {
        QStringList result;
        for (const desktop::MessageRequest &request : m_dialogs.messages)
            result << request.caption;
        return result;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error())); }
    void init()
    {
        m_dialogs.messages.clear();
        m_shell.calls.clear();
        m_site = std::make_unique<web::SiteClient>();
        // The client is new each time and has to be told again of the test certificates'
        // authority; the secure call to a TestSite built with m_certificates relies on it.
        m_site->addAuthorities({m_certificates.authority()});
    }
    void cleanup()
    {
        m_site.reset();
        // The override cursor belongs to the whole application, so one left behind would also
        // spoil the cursor checks of later tests.
        QVERIFY(!QApplication::overrideCursor());
    }

    void emailRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("ali@example.com") << true;
        QTest::newRow("dots, plus, hyphen, underscore")
            << QStringLiteral("a.b+c-d_e@mail-1.example.co.uk") << true;
        QTest::newRow("upper case") << QStringLiteral("Ali.Veli@Example.COM") << true;
        // The part behind the @ needs a dot after its first label: example.com has one, example
        // alone has not.
        QTest::newRow("no dot right after the first label")
            << QStringLiteral("ali@example") << false;
        QTest::newRow("dot first behind @") << QStringLiteral("ali@.example.com") << false;
        QTest::newRow("ends with a dot") << QStringLiteral("ali@example.com.") << false;
        QTest::newRow("ends with a hyphen") << QStringLiteral("ali@example.co-") << false;
        QTest::newRow("second @") << QStringLiteral("ali@veli@example.com") << false;
        QTest::newRow("blank inside") << QStringLiteral("ali veli@example.com") << false;
        QTest::newRow("non-ASCII") << QStringLiteral("ayşe@example.com") << false;
        // What stands before the break is a valid address, so a rule that stops matching at the
        // end of the first line would wrongly accept it.
        QTest::newRow("line break after") << QStringLiteral("ali@example.com\nx") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void emailRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(feedback::isValidEmail(address), valid);
    }

    void choices_data()
    {
        QTest::addColumn<QString>("clicks"); // l/d: left click on like/dislike, r/R: right click
        QTest::addColumn<int>("choice");
        QTest::newRow("none") << QString() << int(Choice::None);
        QTest::newRow("like") << QStringLiteral("l") << int(Choice::Like);
        QTest::newRow("like then dislike") << QStringLiteral("ld") << int(Choice::Dislike);
        QTest::newRow("dislike then like") << QStringLiteral("dl") << int(Choice::Like);
        // A second click on the selected button takes the choice back.
        QTest::newRow("like twice") << QStringLiteral("ll") << int(Choice::None);
        QTest::newRow("right button") << QStringLiteral("rR") << int(Choice::None);
        QTest::newRow("right button on a selected one")
            << QStringLiteral("dR") << int(Choice::Dislike);
    }
    void choices()
    {
        QFETCH(QString, clicks);
        QFETCH(int, choice);
        auto dialog = makeDialog(QStringLiteral("127.0.0.1:1"));
        auto *like = control<QToolButton>(dialog.get(), "likeButton");
        auto *dislike = control<QToolButton>(dialog.get(), "dislikeButton");
        // Plays the clicks in order. For dR the d selects dislike with the left button and the R
        // clicks dislike with the right one, which must change nothing, so the choice stays
        // Dislike.
        for (QChar c : clicks) {
            const char key = c.toLatin1();
            QTest::mouseClick(key == 'l' || key == 'r' ? like : dislike,
                              key == 'r' || key == 'R' ? Qt::RightButton : Qt::LeftButton);
        }
        QCOMPARE(int(dialog->choice()), choice);
        QCOMPARE(like->isChecked(), choice == int(Choice::Like));
        QCOMPARE(dislike->isChecked(), choice == int(Choice::Dislike));
    }

    void opensEmpty()
    {
        auto dialog = makeDialog(QStringLiteral("127.0.0.1:1"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tessaloom feedback"));
        QCOMPARE(control<QLabel>(dialog.get(), "introLabel")->text(),
                 QStringLiteral("We would really appreciate your feedback."));
        QCOMPARE(control<QLabel>(dialog.get(), "questionLabel")->text(),
                 QStringLiteral("What did you like or dislike?"));
        QCOMPARE(control<QLabel>(dialog.get(), "emailLabel")->text(),
                 QStringLiteral("Include my e-mail:"));
        QCOMPARE(control<QPushButton>(dialog.get(), "sendButton")->text(), QStringLiteral("Send"));
        QVERIFY(!control<QPushButton>(dialog.get(), "sendButton")->icon().isNull());
        QVERIFY(!control<QToolButton>(dialog.get(), "likeButton")->icon().isNull());
        QVERIFY(!control<QToolButton>(dialog.get(), "dislikeButton")->icon().isNull());
        QCOMPARE(control<QLineEdit>(dialog.get(), "emailEdit")->maxLength(), 100);
        // A fixed size, centred on the screen.
        QCOMPARE(dialog->size(), QSize(525, 326));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        // Before it is shown its frame is not known: centred within it.
        const QPoint offset = dialog->geometry().center() -
                              QGuiApplication::primaryScreen()->availableGeometry().center();
        // The deviation allowed is the frame's own size. On a platform that draws no frame both
        // differences are 0, and the centres must match to the pixel.
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        QVERIFY2(std::abs(offset.x()) <= frame.width() && std::abs(offset.y()) <= frame.height(),
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
        QCOMPARE(int(dialog->choice()), int(Choice::None));
        QVERIFY(control<QPlainTextEdit>(dialog.get(), "messageEdit")->toPlainText().isEmpty());
    }

    void sendsTheFields_data()
    {
        QTest::addColumn<QString>("choiceClick");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("fields");

        // The lines are compared as a list, so the order of the fields counts as well as their
        // content.
        const QStringList head{QStringLiteral("cmd=feedback"),
                               QStringLiteral("appname=KELDARO - Tessaloom"),
                               QStringLiteral("version=1.2")};
        // The choice becomes a sentence in front of the message, parted from it by \r. An empty
        // address leaves the email field out altogether.
        QTest::newRow("dislike, no address")
            << QStringLiteral("dislikeButton") << QStringLiteral("hello") << QString()
            << head + QStringList{QStringLiteral("feedback=I dislike it!\rhello")};
        // Blanks and line breaks around the message and the address are dropped, and \r\n inside
        // the message becomes \n. The & and = inside the text must arrive as text and not part it
        // into further fields.
        QTest::newRow("like, address with blanks")
            << QStringLiteral("likeButton") << QStringLiteral("  \t a&b=c\r\nçok güzel ✓ \n ")
            << QStringLiteral("  ali@example.com \t")
            << head + QStringList{QStringLiteral("feedback=I like it!\ra&b=c\nçok güzel ✓"),
                                  QStringLiteral("email=ali@example.com")};
        // 9999 x and then yz make 10001 characters, one above the limit: the y is kept as number
        // 10000 and the z is cut. With no choice the field has no sentence in front.
        const QString longMessage = QString(9999, QLatin1Char('x')) + QStringLiteral("yz");
        QTest::newRow("no choice, longest message")
            << QString() << longMessage << QString()
            << head + QStringList{QStringLiteral("feedback=") + longMessage.left(10000)};
    }
    void sendsTheFields()
    {
        QFETCH(QString, choiceClick);
        QFETCH(QString, message);
        QFETCH(QString, email);
        QFETCH(QStringList, fields);

        TestSite site(&m_certificates);
        site.setReply("OK\r\n");
        auto dialog = makeDialog(site.host());
        // The site notes what it sees in this variable, which is checked after the answer, since a
        // failed QVERIFY inside the lambda would only leave the lambda.
        bool busy = false;
        site.onRequest = [&](const ReceivedRequest &) {
            // The window takes no input and shows the busy pointer, while
            // this very server, on the window's thread, gets to answer.
            busy = !dialog->isEnabled() && QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        if (!choiceClick.isEmpty())
            QTest::mouseClick(control<QToolButton>(dialog.get(), choiceClick.toLatin1()),
                              Qt::LeftButton);
        write(dialog.get(), message, email);
        clickSend(dialog.get());
        // The click returns while the post is still under way; the answer arrives in the event
        // loop that the next line runs while it waits.
        QVERIFY(dialog->isSending());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 30000);

        QCOMPARE(site.requests.size(), 1);
        QCOMPARE(site.requests.first().path, QByteArray("/php/feedback.php"));
        QCOMPARE(fieldLines(site.requests.first().fields()), fields);
        QVERIFY(busy);
        QVERIFY(dialog->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(captions(), QStringList{QStringLiteral("Success")});
        const desktop::MessageRequest &box = m_dialogs.messages.first();
        QCOMPARE(box.text, QStringLiteral("Your feedback is received.\n\nThank you!"));
        QCOMPARE(box.icon, desktop::MessageIcon::Information);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
    }

    // Blanks and line breaks around the reply are ignored; what is left must be exactly OK, in
    // capitals. A reply without any text is a failure too, even though the site answered.
    void judgesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("OK") << QByteArray("OK") << true;
        QTest::newRow("OK and a line break") << QByteArray("OK\n") << true;
        QTest::newRow("blanks around") << QByteArray(" \tOK\r\n\r\n") << true;
        QTest::newRow("small letters") << QByteArray("ok") << false;
        QTest::newRow("more after it") << QByteArray("OK then") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void judgesTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, delivered);
        TestSite site(&m_certificates);
        site.setReply(reply);
        auto dialog = makeDialog(site.host());
        write(dialog.get(), QStringLiteral("hello"), QStringLiteral("ali@example.com"));
        clickSend(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 30000);
        QCOMPARE(site.requests.size(), 1);
        QCOMPARE(captions(),
                 QStringList{delivered ? QStringLiteral("Success") : QStringLiteral("Failure")});
        QCOMPARE(dialog->isVisible(), !delivered);
    }

    void plainHttpWhenTheSecureCallFails()
    {
        TestSite site; // plain: the secure call cannot succeed
        site.setReply("OK");
        auto dialog = makeDialog(site.host());
        write(dialog.get(), QStringLiteral("hello"));
        clickSend(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 30000);
        // The first connection is the secure try, which ends before a request can be read; the
        // second brings the plain post. Hence two connections but one request.
        QCOMPARE(site.connections, 2);
        QCOMPARE(site.requests.size(), 1);
        QCOMPARE(captions(), QStringList{QStringLiteral("Success")});
    }

    void bothFailingKeepsEverything()
    {
        auto dialog = makeDialog(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
        QTest::mouseClick(control<QToolButton>(dialog.get(), "likeButton"), Qt::LeftButton);
        write(dialog.get(), QStringLiteral(" my words "), QStringLiteral("ali@example.com"));
        clickSend(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 30000);
        QCOMPARE(captions(), QStringList{QStringLiteral("Failure")});
        const desktop::MessageRequest &box = m_dialogs.messages.first();
        QCOMPARE(box.text, QStringLiteral("Something went wrong. Your feedback could not be "
                                          "delivered.\n\nPlease try again later."));
        QCOMPARE(box.icon, desktop::MessageIcon::Error);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isEnabled());
        QCOMPARE(int(dialog->choice()), int(Choice::Like));
        // The blanks around the words are still there: trimming is done on what is sent, not in
        // the field.
        QCOMPARE(control<QPlainTextEdit>(dialog.get(), "messageEdit")->toPlainText(),
                 QStringLiteral(" my words "));
        QCOMPARE(control<QLineEdit>(dialog.get(), "emailEdit")->text(),
                 QStringLiteral("ali@example.com"));
    }

    void blankMessageBeepsAndSendsNothing()
    {
        TestSite site(&m_certificates);
        auto dialog = makeDialog(site.host());
        QTest::mouseClick(control<QToolButton>(dialog.get(), "likeButton"), Qt::LeftButton);
        // Blanks, tabs and line breaks alone count as no message. The address is invalid too, yet
        // no box about it may appear: the message is checked first.
        write(dialog.get(), QStringLiteral(" \t\r\n "), QStringLiteral("not an address"));
        // Focus starts in the other field, so the check below shows that the dialog moved it to
        // the message.
        control<QLineEdit>(dialog.get(), "emailEdit")->setFocus();
        clickSend(dialog.get());
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("beep")});
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(site.connections, 0);
        QCOMPARE(QApplication::focusWidget(), control<QPlainTextEdit>(dialog.get(), "messageEdit"));
        QVERIFY(dialog->isVisible());
    }

    void invalidAddressSendsNothing()
    {
        TestSite site(&m_certificates);
        auto dialog = makeDialog(site.host());
        // The address fails for its missing dot, not for the blanks around it, which are dropped
        // as in sendsTheFields.
        write(dialog.get(), QStringLiteral("hello"), QStringLiteral(" ali@example "));
        clickSend(dialog.get());
        QCOMPARE(captions(), QStringList{QStringLiteral("Failure")});
        QCOMPARE(m_dialogs.messages.first().text, QStringLiteral("Invalid e-mail address!"));
        QCOMPARE(m_dialogs.messages.first().icon, desktop::MessageIcon::Error);
        QCOMPARE(site.connections, 0);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(dialog.get(), "emailEdit"));
    }

    // Each row is one character as the reader sees it, of several UTF-16
    // units; the limit falls at every place inside it, and just after it.
    void limitNeverSplitsACharacter_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("beyond the first plane") << QStringLiteral("😀");
        QTest::newRow("family joined by ZWJ") << QStringLiteral("👨‍👩‍👧‍👦");
        QTest::newRow("flag") << QStringLiteral("🇩🇪");
        QTest::newRow("skin tone") << QStringLiteral("👍🏽");
        QTest::newRow("keycap") << QStringLiteral("7️⃣");
        QTest::newRow("ZWJ with skin tones") << QStringLiteral("🧑🏻‍🤝‍🧑🏿");
        QTest::newRow("letter and accent") << QStringLiteral("e\u0301");
    }
    void limitNeverSplitsACharacter()
    {
        QFETCH(QString, character);
        const int max = feedback::MaxMessageLength;
        // What is kept is always the text's start; its length tells the rest.
        for (qsizetype inside = 1; inside < character.size(); ++inside) {
            // Places the character so that the limit falls after its first units, as many as
            // inside says. The emoji of the first row has two units, so inside is 1: with 9999 x
            // before it, a plain cut at 10000 would keep half of it, and the result must be 9999
            // long. A flag has four units, and at inside 2 the cut falls between two code points
            // that are each whole but belong together.
            const QString text = QString(max - inside, QLatin1Char('x')) + character + u'y';
            QVERIFY(text.startsWith(feedback::limitedMessage(text)));
            QCOMPARE(feedback::limitedMessage(text).size(), max - inside);
        }
        // Ending at the limit, it stays; the same one after it goes whole
        // (two flags in a row pair up correctly).
        const QString whole = QString(max - character.size(), QLatin1Char('x')) + character;
        QCOMPARE(feedback::limitedMessage(whole + character).size(), max);
        QCOMPARE(feedback::limitedMessage(whole), whole);

        // As typed into the window.
        auto dialog = makeDialog(QStringLiteral("127.0.0.1:1"));
        auto *edit = control<QPlainTextEdit>(dialog.get(), "messageEdit");
        // One unit short of the limit, so a character of two or more units cannot fit and the
        // field must keep just the x's. The field shortens its own content; nothing is sent here.
        const QString across(max - 1, QLatin1Char('x'));
        edit->setPlainText(across + character);
        QCOMPARE(edit->toPlainText().size(), across.size());
    }

    // Closing the window while the site is asked ends the post at once,
    // whatever the site does; nothing is reported.
    void closingWhileSendingHangsUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stall") << QStringLiteral("stall");
        QTest::newRow("drip") << QStringLiteral("drip");
    }
    void closingWhileSendingHangsUp()
    {
        QFETCH(QString, kind);
        TestSite site(&m_certificates);
        // For stall the handler does nothing, so the request stays unanswered; for drip the answer
        // trickles in. In both the post is still open when the window closes.
        site.responder = [&](QTcpSocket *socket, const ReceivedRequest &) {
            if (kind == QLatin1String("drip"))
                dripAnswer(socket, "OK");
        };
        auto dialog = makeDialog(site.host());
        write(dialog.get(), QStringLiteral("hello"));
        clickSend(dialog.get());
        // Waits until the site has read the request, so that the window is closed in the middle of
        // the post and not before it has begun.
        QTRY_COMPARE_WITH_TIMEOUT(site.requests.size(), 1, 30000);
        QVERIFY(dialog->isSending());
        QVERIFY(!dialog->isEnabled());
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isSending());
        QVERIFY(!QApplication::overrideCursor());
        // The site must see the connection end, which shows that the post was cut off and not left
        // running unseen.
        QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, 1, 30000);
        QCOMPARE(site.connections, 1); // no plain retry
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // A site that drips its answer is given three seconds for the whole
    // of it, not per byte.
    void drippingSiteFailsAtTheDeadline()
    {
        TestSite site; // plain: the secure try fails at once
        site.responder = [](QTcpSocket *socket, const ReceivedRequest &) {
            dripAnswer(socket, "OK");
        };
        auto dialog = makeDialog(site.host());
        write(dialog.get(), QStringLiteral("hello"));
        clickSend(dialog.get());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages.size(), 1, 60000);
        QCOMPARE(captions(), QStringList{QStringLiteral("Failure")});
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isEnabled());
        // The plain try dripped on until its deadline cut it.
        QCOMPARE(site.requests.size(), 1);
        // Counts the failed secure connection as well: none may stay open once the failure is
        // told.
        QTRY_COMPARE_WITH_TIMEOUT(site.closedConnections, site.connections, 30000);
    }

    // The key is sent to the widget that has the focus, so each of the three has to let Escape
    // through to the dialog.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("message") << QStringLiteral("messageEdit");
        QTest::newRow("address") << QStringLiteral("emailEdit");
        QTest::newRow("send button") << QStringLiteral("sendButton");
    }
    void escapeCloses()
    {
        QFETCH(QString, widget);
        auto dialog = makeDialog(QStringLiteral("127.0.0.1:1"));
        write(dialog.get(), QStringLiteral("unsent"));
        QWidget *target = control<QWidget>(dialog.get(), widget.toLatin1());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
