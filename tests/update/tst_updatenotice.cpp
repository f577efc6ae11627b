/*
 * Tests the small "update available" window: where it sits, what it shows, when it closes by
 * itself, how it is dragged, and which address its link may open. Each test builds a notice
 * through makeNotice(), opens it, waits with a QTRY check until the opening animation has reached
 * the full width of 320, and only then sends mouse events, since positions taken earlier would
 * still be changing. Page openings go to a recording shell, so no browser starts. The placing and
 * link rules are free functions and are tested without a window.
 */
#include "controls.h"
#include "recordingseams.h"
#include "update/updatenotice.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

using update::UpdateNotice;

namespace {

// The desktop failing to open the page: the one thing the real shell cannot
// be made to do on demand.
class FailingShell final : public desktop::Shell
{
public:
    // Notes the address before throwing, so that a test can tell an attempt that failed from no
    // attempt at all.
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        throw std::runtime_error("no browser");
    }
    bool openFile(const QString &) override { return false; }
    bool showInFileManager(const QString &) override { return false; }
    bool showProperties(const QString &) override { return false; }
    void startProgram(const QString &) override {}
    void beep() override {}

    QList<QUrl> opened;
};

const QString Host = QStringLiteral("keldaro.example");

} // namespace

class TestUpdateNotice : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> m_window;
    // One recorder serves the whole run, while the window is made anew for each test; init()
    // therefore has to empty it.
    RecordingShell m_shell;

    // Gives a notice that is built but not yet open. Without a shell of its own the test gets the
    // shared recorder. No test deletes the notice itself.
    UpdateNotice *makeNotice(const QString &url = QStringLiteral("https://dl.example/t.exe"),
                             desktop::Shell *shell = nullptr)
    {
        return new UpdateNotice({QStringLiteral("Tessaloom"), QStringLiteral("2.10"), url, Host},
                                shell ? *shell : m_shell, m_window.get());
    }
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the window of the one before.
    void init()
    {
        m_window = std::make_unique<QMainWindow>();
        // The notice shows the program's icon, as the main window carries it.
        QPixmap icon(16, 16);
        // A single flat colour lets opensInTheCornerWithItsTexts check one pixel to know that the
        // icon came from this window.
        icon.fill(Qt::red);
        m_window->setWindowIcon(QIcon(icon));
        m_window->resize(400, 300);
        m_window->show();
        // Without this, closeButtonCloses would find the address that linkOpensThePageAndCloses
        // left behind and fail.
        m_shell.calls.clear();
    }
    // Qt Test calls this after a failed check as well, so a test that stops half way does not
    // leave its window on the screen.
    void cleanup() { m_window.reset(); }

    // The notice keeps 5 pixels from the right and top edges. For full HD, x is 1920 - 320 - 5 =
    // 1595 and y is 5. On a screen that starts at (1920, 100), its origin is added: 1920 + 3840 -
    // 320 - 5 = 5435 and 100 + 5 = 105.
    void placeOnTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QPoint(1595, 5);
        QTest::newRow("narrow") << QRect(0, 0, 800, 600) << QPoint(475, 5);
        QTest::newRow("wide, not at the origin")
            << QRect(1920, 100, 3840, 2160) << QPoint(5435, 105);
    }
    void placeOnTheScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, topLeft);
        QCOMPARE(update::noticeGeometry(screen, QSize(320, 68)), QRect(topLeft, QSize(320, 68)));
    }

    void opensInTheCornerWithItsTexts()
    {
        UpdateNotice *notice = makeNotice();
        // Building the notice shows nothing; only open() does.
        QVERIFY(!notice->isVisible());
        notice->open();
        QVERIFY(notice->isVisible());
        QVERIFY(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!notice->isModal());
        // The whole screen counts, not the area left free by panels and task bars.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The opening animation ends in the corner.
        QTRY_COMPARE(notice->geometry(), update::noticeGeometry(screen, QSize(320, 68)));
        QCOMPARE(control<QLabel>(notice, "titleLabel")->text(), QStringLiteral("UPDATE AVAILABLE"));
        QCOMPARE(control<QLabel>(notice, "linkLabel")->text(),
                 QStringLiteral("Click to download Tessaloom 2.10"));
        const QImage icon = control<QLabel>(notice, "iconLabel")->pixmap().toImage();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixelColor(icon.rect().center()), QColor(Qt::red));
        QVERIFY(!control<QToolButton>(notice, "closeButton")->icon().isNull());
    }

    // Dragging holds nothing up: the eleventh tick closes the notice while
    // the drag goes on, and none before it does.
    void closesAfterElevenTicksEvenWhileDragged()
    {
        UpdateNotice *notice = makeNotice();
        // A tick that never comes by itself: the test gives each one.
        const auto tick = std::chrono::hours(1);
        // The tick length is a parameter of open(), which is what lets this test take over the
        // clock.
        notice->open(tick);
        QTRY_VERIFY(notice->geometry().width() == 320);
        QTimer *clock = nullptr;
        // The notice may own other timers, so the countdown's is recognised by its interval of one
        // hour.
        for (QTimer *timer : notice->findChildren<QTimer *>()) {
            if (timer->intervalAsDuration() == tick)
                clock = timer;
        }
        QVERIFY(clock);
        QWidget *title = control<QLabel>(notice, "titleLabel");
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(title, QPoint(6, 7));
        QVERIFY(notice->isDragging());
        // The first tick already lowers the count, hence the start minus one. With a start of 11
        // the loop gives ten ticks and expects 10 down to 1, which leaves the closing tick for
        // later.
        for (int left = UpdateNotice::CloseCountdownStart - 1; left > 0; --left) {
            // QTimer::timeout is a private signal that other code cannot emit directly, so it is
            // called by name. Timer and test share a thread, so the slots have run before the next
            // line reads the count.
            QVERIFY(QMetaObject::invokeMethod(clock, "timeout"));
            QCOMPARE(notice->closeCountdown(), left);
        }
        // Waits twice the animation's length: a close begun too early would by then have shrunk or
        // hidden the notice.
        QTest::qWait(2 * int(UpdateNotice::AnimationTime.count()));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->geometry().width(), 320);
        QVERIFY(notice->isDragging());
        QVERIFY(QMetaObject::invokeMethod(clock, "timeout"));
        QCOMPARE(notice->closeCountdown(), 0);
        // The clock has to stop at 0, or later ticks would go on counting during the closing
        // animation.
        QVERIFY(!clock->isActive());
        // This close is animated, so the notice is hidden only some time after the tick.
        QTRY_VERIFY(!notice->isVisible());
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(6, 7));
    }

    // The rows differ only in the button; "moves" says whether the same gesture should shift the
    // notice.
    void dragsWithAnyButtonButTheRight_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left") << Qt::LeftButton << true;
        QTest::newRow("middle") << Qt::MiddleButton << true;
        QTest::newRow("right") << Qt::RightButton << false;
    }
    void dragsWithAnyButtonButTheRight()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);
        UpdateNotice *notice = makeNotice();
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        const QPoint start = notice->pos();
        QWidget *icon = control<QLabel>(notice, "iconLabel");
        QTest::mousePress(icon, button, {}, QPoint(10, 10));
        // Built by hand so that it names the button still held and carries a global position
        // matching the local one. It is delivered at once, with no wait for the window system.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), icon->mapToGlobal(QPointF(30, 25)),
                         Qt::NoButton, button, {});
        QApplication::sendEvent(icon, &move);
        QTest::mouseRelease(icon, button, {}, QPoint(30, 25));
        // The pointer went from (10, 10) to (30, 25), so a dragged notice moves by (20, 15). With
        // the right button it stays where it was.
        QCOMPARE(notice->pos(), moves ? start + QPoint(20, 15) : start);
        QVERIFY(!notice->isDragging());
    }

    void linkOpensThePageAndCloses()
    {
        UpdateNotice *notice = makeNotice();
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        QTest::mouseClick(control<QLabel>(notice, "linkLabel"), Qt::LeftButton);
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openUrl https://dl.example/t.exe")});
        // At once: only the countdown's close is animated.
        QVERIFY(!notice->isVisible());
    }

    // Qt does not support exceptions passing through its event delivery, so the shell's throw has
    // to be stopped inside the notice, and the close must still happen.
    void linkClosesEvenWhenOpeningFails()
    {
        FailingShell shell;
        UpdateNotice *notice = makeNotice(QStringLiteral("https://dl.example/t.exe"), &shell);
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        QTest::mouseClick(control<QLabel>(notice, "linkLabel"), Qt::LeftButton);
        QCOMPARE(shell.opened.size(), 1);
        QVERIFY(!notice->isVisible());
    }

    void closeButtonCloses()
    {
        UpdateNotice *notice = makeNotice();
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        QTest::mouseClick(control<QToolButton>(notice, "closeButton"), Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        // Closing with the button must not open the page.
        QVERIFY(m_shell.calls.isEmpty());
    }

    // The link and the close button keep their presses: neither moves the
    // window, whatever follows.
    void clickablePartsStartNoDrag_data()
    {
        // The parts go by object name because they are of different classes, a label and a tool
        // button; the test looks them up as plain widgets.
        QTest::addColumn<QString>("name");
        QTest::newRow("link") << QStringLiteral("linkLabel");
        QTest::newRow("close button") << QStringLiteral("closeButton");
    }
    void clickablePartsStartNoDrag()
    {
        QFETCH(QString, name);
        UpdateNotice *notice = makeNotice();
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        const QPoint start = notice->pos();
        auto *part = notice->findChild<QWidget *>(name);
        QVERIFY(part);
        QTest::mousePress(part, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!notice->isDragging());
        // The button is still down from the press at (3, 3). Had a drag begun, this move would
        // shift the notice by (37, 27).
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), part->mapToGlobal(QPointF(40, 30)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(part, &move);
        QCOMPARE(notice->pos(), start);
    }

    void onlyWebLinksAreOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        const QString home = QStringLiteral("http://keldaro.example/");
        QTest::newRow("https") << QStringLiteral("https://dl.example/a b.exe")
                               << QStringLiteral("https://dl.example/a%20b.exe");
        QTest::newRow("http") << QStringLiteral("http://dl.example/t.exe")
                              << QStringLiteral("http://dl.example/t.exe");
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://dl.example/t.exe")
                                            << QStringLiteral("https://dl.example/t.exe");
        QTest::newRow("file:") << QStringLiteral("file:///etc/passwd") << home;
        QTest::newRow("a path") << QStringLiteral("/usr/bin/xterm") << home;
        QTest::newRow("javascript:") << QStringLiteral("javascript:alert(1)") << home;
        QTest::newRow("another scheme") << QStringLiteral("smb://server/share") << home;
        QTest::newRow("no host") << QStringLiteral("http:///t.exe") << home;
        QTest::newRow("empty") << QString() << home;
    }
    void onlyWebLinksAreOpened()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QCOMPARE(update::noticeLinkTarget(link, Host).toString(QUrl::FullyEncoded), opened);
    }

    void linkChangesColourUnderThePointer()
    {
        UpdateNotice *notice = makeNotice();
        notice->open();
        QTRY_COMPARE(notice->width(), 320);
        QLabel *link = control<QLabel>(notice, "linkLabel");
        // Expected colours are read from the running palette, so the test holds under any theme
        // that tells the two apart.
        const QColor normal = QApplication::palette().color(QPalette::WindowText);
        const QColor hover = QApplication::palette().color(QPalette::Highlight);
        // With equal colours the checks below would pass even if the link never changed.
        QVERIFY(normal != hover);
        // The pointer as the window system reports it.
        QTest::mouseMove(link, link->rect().center());
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), hover);
        // Moving over the main window takes the pointer off the link, which should bring the
        // normal colour back.
        QTest::mouseMove(m_window.get(), QPoint(10, 10));
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), normal);
    }
};

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestUpdateNotice)
#include "tst_updatenotice.moc"
