/*
 * Drives a real About window with simulated clicks, keys and drags, and checks what it shows,
 * where its parts stand and what it asks of the program around it. Tests get their window from
 * openDialog, which hands the dialog recording versions of the message boxes and the shell, plus a
 * clock that changes only when m_tick is set. They find the dialog's parts by object name, act on
 * them, then compare positions, visibility or the recorded calls. Before each test row init resets
 * the recorders and the clock; afterwards cleanup deletes the windows still open.
 */
#include "about/aboutdialog.h"
#include "about/rainview.h"
#include "controls.h"
#include "recordingseams.h"
#include "testfiles.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace about;

namespace {

// Given to the dialog as its site. The expected addresses further down spell the same name out, so
// the two have to change together.
const QString Host = QStringLiteral("site.test");

// Records every position a widget is moved to.
class MoveRecorder : public QObject
{
public:
    QList<int> lefts;

protected:
    // Qt has already updated the widget's position when the move event arrives, so x() is the new
    // left edge. The event is passed on, so the widget behaves as if unwatched. The cast holds
    // only while the filter is installed on widgets.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            lefts << static_cast<QWidget *>(watched)->x();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    RecordingShell m_shell;
    QTemporaryDir m_folder;
    // The dialog's clock in milliseconds. It stands still between assignments, so a test decides
    // exactly how much time passes, and it wraps at 32 bits.
    quint32 m_tick = 0;
    // Each pointer turns null when its dialog deletes itself on closing, so cleanup can delete the
    // rest without freeing one twice.
    QList<QPointer<AboutDialog>> m_opened;

    // A new window over the real artwork, as the main window opens it.
    QPointer<AboutDialog> openDialog(const QString &applicationFolder = QString())
    {
        identity::Identity identity;
        identity.companyName = QStringLiteral("KELDARO");
        identity.productName = QStringLiteral("Tessaloom");
        identity.version = QStringLiteral("1.2");
        // Without a folder of its own a test gets m_folder, into which no test writes, so there is
        // no license file to find there.
        AboutEnvironment environment{identity,
                                     QIcon(),
                                     applicationFolder.isEmpty() ? m_folder.path()
                                                                 : applicationFolder,
                                     Host,
                                     m_dialogs,
                                     m_shell,
                                     [this] { return m_tick; }};
        QPointer<AboutDialog> dialog = new AboutDialog(environment);
        m_opened << dialog;
        dialog->show();
        // QVERIFY returns without a value on failure, so it cannot stand in a function that
        // returns a pointer; qFatal ends the whole run instead.
        if (!QTest::qWaitForWindowExposed(dialog))
            qFatal("the About window did not show");
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = RecordingDialogs();
        m_shell.calls.clear();
        m_tick = 0;
    }

    void cleanup()
    {
        // Runs after a failed test too, so a window left open does not last into the next row.
        // Deleting a null pointer does nothing.
        for (const QPointer<AboutDialog> &dialog : std::as_const(m_opened))
            delete dialog.data();
        m_opened.clear();
    }

    void showsTheProductAndTheSite()
    {
        QPointer<AboutDialog> dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About Tessaloom"));
        QCOMPARE(control<QLabel>(dialog, "nameLabel")->text(), QStringLiteral("Tessaloom 1.2"));
        auto *link = control<QLabel>(dialog, "siteLink");
        QCOMPARE(link->text(), Host);
        QCOMPARE(link->toolTip(), QStringLiteral("http://site.test/"));
        QCOMPARE(dialog->size(), QSize(446, 374));
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!control<QLabel>(dialog, "logo")->pixmap().isNull());
        QVERIFY(!control<QLabel>(dialog, "catPicture")->pixmap().isNull());

        // The rain falls from the start, on a grid over the window's outer
        // size: it reaches the right edge, and each trail is six cells.
        auto *rain = control<RainView>(dialog, "rainView");
        QVERIFY(rain->isRunning());
        // Cells are 8 by 12 pixels. Both outer sizes in outerSizeTakesTheFrame give this grid: 452
        // / 8 and 448 / 8 hold 56 whole columns, 397 / 12 and 405 / 12 hold 33 whole rows. The
        // inner size of 446 by 374 would give only 55 by 31.
        QCOMPARE(rain->rain()->columns(), 56);
        QCOMPARE(rain->rain()->rows(), 33);
        QVERIFY(rain->rain()->columns() * LetterRain::CellWidth >= rain->width());

        // The picture waits centred beneath the panel.
        auto *picture = control<QWidget>(dialog, "catPanel");
        QVERIFY(!picture->isVisible());
        // A frame of 324 by 220 leaves 122 and 154 pixels over, which puts it at (61, 77).
        QCOMPARE(picture->pos(), QPoint((446 - 324) / 2, (374 - 220) / 2));
    }

    // Two rounds, since the way back must restore the starting state: the double-click on the
    // picture puts the panel at (446 - 350) / 2 = 48, where it stood when the window opened. A
    // panel left anywhere else would fail the step positions of the second round.
    void theSlideUncoversThePictureAndComesBack()
    {
        QPointer<AboutDialog> dialog = openDialog();
        auto *panel = control<QWidget>(dialog, "infoPanel");
        auto *icon = control<QWidget>(dialog, "appIcon");
        auto *picture = control<QWidget>(dialog, "catPicture");
        auto *pictureFrame = control<QWidget>(dialog, "catPanel");
        QCOMPARE(panel->pos(), QPoint(48, 42));

        for (int round = 0; round < 2; ++round) {
            MoveRecorder moves;
            panel->installEventFilter(&moves);
            QTest::mouseDClick(icon, Qt::LeftButton);
            QVERIFY(dialog->isSliding());
            QVERIFY(pictureFrame->isVisible());

            // Double-clicks while sliding change nothing.
            QTRY_VERIFY(panel->x() > 200);
            QTest::mouseDClick(picture, Qt::LeftButton);
            QTest::mouseDClick(icon, Qt::LeftButton);
            QVERIFY(pictureFrame->isVisible());

            QTRY_VERIFY(!dialog->isSliding());
            panel->removeEventFilter(&moves);
            // 80 moves of 5 pixels from 48: the first ends at 53, the last at 448, two pixels
            // beyond the inner width of 446. A slide restarted or cut short by the double-clicks
            // above would change the count or the positions.
            QCOMPARE(moves.lefts.size(), 80);
            for (int step = 0; step < moves.lefts.size(); ++step)
                QCOMPARE(moves.lefts[step], 48 + 5 * (step + 1));
            QCOMPARE(panel->pos(), QPoint(448, 42));
            QVERIFY(pictureFrame->isVisible());

            // Coming back is a jump, not a slide, so the position is compared at once, without
            // waiting.
            QTest::mouseDClick(picture, Qt::LeftButton);
            QCOMPARE(panel->pos(), QPoint((446 - 350) / 2, 42));
            QVERIFY(!pictureFrame->isVisible());
        }
    }

    // The time between the two ticks is their difference modulo 2^32: 0x20 - 0xFFFFFFC0 gives
    // 0x60, which is 96 ms, and 0x30 - 0xFFFFFFC0 gives 0x70, which is 112 ms. The limit is exact:
    // 99 ms is still ignored, 100 ms opens the menu.
    void theInfoMenuIgnoresAClickRightAfterClosing_data()
    {
        QTest::addColumn<quint32>("closedAt");
        QTest::addColumn<quint32>("clickedAt");
        QTest::addColumn<bool>("opens");
        QTest::newRow("at once") << 1000u << 1000u << false;
        QTest::newRow("99 ms later") << 1000u << 1099u << false;
        QTest::newRow("100 ms later") << 1000u << 1100u << true;
        QTest::newRow("across the wrap, 96 ms") << 0xFFFFFFC0u << 0x20u << false;
        QTest::newRow("across the wrap, 112 ms") << 0xFFFFFFC0u << 0x30u << true;
    }
    void theInfoMenuIgnoresAClickRightAfterClosing()
    {
        QFETCH(quint32, closedAt);
        QFETCH(quint32, clickedAt);
        QFETCH(bool, opens);

        QPointer<AboutDialog> dialog = openDialog();
        auto *button = control<QPushButton>(dialog, "infoButton");
        auto *menu = control<QMenu>(dialog, "infoMenu");

        // The opening click comes 5000 ms before the closing, well clear of the limit. For 1000
        // the subtraction wraps to 4294963296, still a valid tick.
        m_tick = closedAt - 5000;
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Acknowledgements..."));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("How to uninstall..."));
        QCOMPARE(menu->actions()[2]->text(), QStringLiteral("License..."));
        // Below the button.
        QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));

        // The order matters: the clock reads closedAt while the menu hides and clickedAt when the
        // button is pressed again, so the gap the dialog sees is the one in this row.
        m_tick = closedAt;
        menu->hide();
        m_tick = clickedAt;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(menu->isVisible(), opens);
        // The clock has not moved since the swallowed click, so the next one opens the menu
        // because the earlier click was used up, not because time has passed.
        if (!opens) {
            // Only one click is swallowed.
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(menu->isVisible());
        }
        menu->hide();
    }

    void theLinksOpenTheSitesPages_data()
    {
        QTest::addColumn<QString>("action"); // empty: the link under the buttons
        QTest::addColumn<QString>("address");
        QTest::newRow("home page") << QString() << QStringLiteral("http://site.test/");
        QTest::newRow("acknowledgements")
            << QStringLiteral("actionAcknowledgements")
            << QStringLiteral("https://site.test/blog/credits-and-acknowledgements/");
        QTest::newRow("uninstall")
            << QStringLiteral("actionUninstall")
            << QStringLiteral("http://site.test/blog/how-to-uninstall-keldaro-software/");
    }
    void theLinksOpenTheSitesPages()
    {
        QFETCH(QString, action);
        QFETCH(QString, address);

        QPointer<AboutDialog> dialog = openDialog();
        if (action.isEmpty()) {
            QTest::mouseClick(control<QLabel>(dialog, "siteLink"), Qt::LeftButton);
        } else {
            QTest::mouseClick(control<QPushButton>(dialog, "infoButton"), Qt::LeftButton);
            auto *menu = control<QMenu>(dialog, "infoMenu");
            QTRY_VERIFY(menu->isVisible());
            auto *item = control<QAction>(dialog, action.toLatin1().constData());
            // A menu item is not a widget, so the click goes to the menu, at the centre of the
            // item's rectangle in the menu's coordinates. The menu is waited for first, because
            // the user can only click an item that is showing.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QTRY_VERIFY(!menu->isVisible());
        }
        // The whole list is compared, so a second call fails the test as well as a wrong scheme:
        // the acknowledgements are https, the other two pages http.
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openUrl ") + address});
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(dialog);
    }

    void theLicenseOpensWhenItIsThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("found");
        QTest::newRow("file") << QStringLiteral("file") << true;
        QTest::newRow("link to a file") << QStringLiteral("link") << true;
        QTest::newRow("broken link") << QStringLiteral("broken link") << false;
        QTest::newRow("missing") << QStringLiteral("missing") << false;
    }
    void theLicenseOpensWhenItIsThere()
    {
        QFETCH(QString, kind);
        QFETCH(bool, found);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("license.txt"));
        const QString target = folder.filePath(QStringLiteral("terms.txt"));
        if (kind == QStringLiteral("file"))
            QVERIFY(writeFile(path, "MIT License\n"));
        // The link is made before its target exists. Only the "link" row then writes the target,
        // so "broken link" goes on pointing at nothing and must be treated like a missing file.
        if (kind == QStringLiteral("link") || kind == QStringLiteral("broken link"))
            QVERIFY(QFile::link(target, path));
        if (kind == QStringLiteral("link"))
            QVERIFY(writeFile(target, "MIT License\n"));

        QPointer<AboutDialog> dialog = openDialog(folder.path());
        control<QAction>(dialog, "actionLicense")->trigger();

        if (found) {
            // The shell is handed the path of the link itself, not of the file it points to.
            QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openFile ") + path});
            QVERIFY(m_dialogs.messages.isEmpty());
        } else {
            QVERIFY(m_shell.calls.isEmpty());
            QCOMPARE(m_dialogs.messages.size(), 1);
            const desktop::MessageRequest &box = m_dialogs.messages.first();
            QCOMPARE(box.text, QStringLiteral("File not found!"));
            QCOMPARE(box.caption, QStringLiteral("License"));
            QCOMPARE(box.icon, desktop::MessageIcon::Error);
            QCOMPARE(box.owner, dialog.data());
            QCOMPARE(box.buttons.size(), 1);
            QCOMPARE(box.buttons.first().result, desktop::MessageResult::Ok);
        }
        QVERIFY(dialog); // nothing else changes
    }

    void escapeAndOkClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK clicked") << QStringLiteral("okButton") << false;
        QTest::newRow("Escape on OK") << QStringLiteral("okButton") << true;
        QTest::newRow("Escape on Info") << QStringLiteral("infoButton") << true;
    }
    void escapeAndOkClose()
    {
        QFETCH(QString, button);
        QFETCH(bool, escape);

        QPointer<AboutDialog> dialog = openDialog();
        auto *target = control<QPushButton>(dialog, button.toLatin1().constData());
        // Escape is sent to the focused button, not to the dialog, and must close the window from
        // there. The QPointer turns null only when the dialog is really deleted, which can take a
        // turn of the event loop, hence the retry below.
        target->setFocus();
        if (escape)
            QTest::keyClick(target, Qt::Key_Escape);
        else
            QTest::mouseClick(target, Qt::LeftButton);
        // Closed and freed.
        QTRY_VERIFY(!dialog);
        QVERIFY(m_shell.calls.isEmpty());
    }

    // All margins zero stands for a frame not known yet, and then 6 and 23 pixels are added: 446 +
    // 6 = 452, 374 + 23 = 397. Otherwise opposite margins are added: 446 + 1 + 1 = 448, 374 + 30 +
    // 1 = 405.
    void outerSizeTakesTheFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("outer");
        QTest::newRow("not known yet: a tool window's frame") << QMargins() << QSize(452, 397);
        QTest::newRow("as the window system reports it")
            << QMargins(1, 30, 1, 1) << QSize(448, 405);
    }
    void outerSizeTakesTheFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(QSize, outer);
        QCOMPARE(outerSize(QSize(446, 374), frame), outer);
    }

    void theWindowIsDraggedByMostOfItsParts_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("background") << QStringLiteral("rainView") << Qt::LeftButton << true;
        QTest::newRow("panel, middle button")
            << QStringLiteral("infoPanel") << Qt::MiddleButton << true;
        QTest::newRow("icon") << QStringLiteral("appIcon") << Qt::LeftButton << true;
        QTest::newRow("logo") << QStringLiteral("logo") << Qt::LeftButton << true;
        QTest::newRow("name") << QStringLiteral("nameLabel") << Qt::LeftButton << true;
        QTest::newRow("right button") << QStringLiteral("logo") << Qt::RightButton << false;
        QTest::newRow("link") << QStringLiteral("siteLink") << Qt::LeftButton << false;
    }
    void theWindowIsDraggedByMostOfItsParts()
    {
        QFETCH(QString, part);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);

        QPointer<AboutDialog> dialog = openDialog();
        auto *handle = control<QWidget>(dialog, part.toLatin1().constData());
        const QPoint start = dialog->pos();
        const QPoint grip(5, 5);
        // Pressed at (5, 5) and moved to (35, 25) in the part's own coordinates, so the window has
        // to follow by the difference, (30, 20). The position is retried because a window system
        // may apply a move late.
        QTest::mousePress(handle, button, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(30, 20));
        QTest::mouseRelease(handle, button, {}, grip + QPoint(30, 20));
        QTRY_COMPARE(dialog->pos(), moves ? start + QPoint(30, 20) : start);
        // Released: further moves leave the window where it is.
        QTest::mouseMove(handle, grip);
        QCOMPARE(dialog->pos(), moves ? start + QPoint(30, 20) : start);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
