/*
 * Runs real batches in the main window and checks what follows them: the results view with its
 * failures, and the notifications and launcher progress sent over a message bus. The bus is
 * started once for the whole class, apart from the user's own. Each test begins with a window that
 * has no notifier; one that needs the desktop calls openOnTheBus, which replaces that window. A
 * notifier has to outlive the window that uses it, so windows are closed first. Most tests share a
 * batch of four pictures in which the second and third fail.
 */
#include "desktop/desktopnotifier.h"
#include "desktopbus.h"
#include "mainwindowfixture.h"
#include "testfiles.h"
#include "widgets/batchresults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// Set as the application's desktop file name below. The tests expect it back as the notification's
// icon and desktop-entry hint, and within the launcher's application address.
constexpr char DesktopEntry[] = "example.test.Tessaloom";

} // namespace

// The end of a batch: the results view in the window, and what the desktop
// hears while the window is not active.
class TestBatchResults : public QObject, private MainWindowFixture
{
    Q_OBJECT

    std::unique_ptr<TestBus> m_bus;
    // Owned here, while m_notifier is only a plain pointer to it that the window is opened with.
    // It stays empty in tests that do without the desktop.
    std::unique_ptr<desktop::DesktopNotifier> m_desktop;

    // Looked up by name at each call, as a test may have replaced the window since the last one.
    widgets::BatchResults *results() const
    {
        return control<widgets::BatchResults>(m_form.get(), "batchResults");
    }
    QTreeWidget *failureList() const { return control<QTreeWidget>(m_form.get(), "failureList"); }
    QString resultsText() const
    {
        return control<QLabel>(m_form.get(), "outcomeLabel")->text() + u' ' +
               control<QLabel>(m_form.get(), "countsLabel")->text();
    }
    // Sends a real click to the middle of the entry's first column. The rectangle is in the
    // coordinates of the viewport, so the click goes there and not to the tree itself.
    void chooseFailure(int entry)
    {
        QTreeWidget &list = *failureList();
        const QRect cell = list.visualItemRect(list.topLevelItem(entry));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    }
    QList<int> selectedRows() const
    {
        // Filled from the top row down, so the result is in ascending order and can be compared
        // with a plain list.
        QList<int> rows;
        const widgets::ImageListWidget &list = *m_ui->imageList;
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.isRowSelected(row))
                rows << row;
        }
        return rows;
    }

    // Presses "Convert" and waits until the batch is over.
    void convert()
    {
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        // The caption changes when the batch starts and returns to "Convert" when it ends. If time
        // runs out, the macro leaves only this helper: the test is marked as failed, but its next
        // line still runs.
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
    }
    // Two good pictures around two that were listed and then went bad: one
    // deleted, one overwritten with text. Returns the destination.
    QString convertWithTwoFailures()
    {
        const QString missing = picture(QStringLiteral("in/missing.png"));
        const QString broken = picture(QStringLiteral("in/broken.png"));
        // The order decides the rows: good.png is 0, missing.png 1, broken.png 2 and other.png 3.
        // The two are spoiled only after this call, because they have to be listed as good
        // pictures first.
        add({picture(QStringLiteral("in/good.png")), missing, broken,
             picture(QStringLiteral("in/other.png"))});
        QFile::remove(missing);
        writeFile(broken, "no longer a picture");
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        convert();
        return out;
    }
    // The user turns to another window.
    void lookElsewhere(QWidget &elsewhere)
    {
        // The other window belongs to the test, which keeps it alive for as long as the main
        // window is to stay inactive.
        elsewhere.show();
        elsewhere.activateWindow();
        // The window system changes the active window in its own time, so this has to be waited
        // for before a batch may start.
        QTRY_VERIFY(!m_form->isActiveWindow());
    }
    // Opens a window over a notifier on the test's bus.
    void openOnTheBus(const QString &address)
    {
        // The old window goes before the notifier it may be using is replaced, and m_notifier is
        // set before openWindow, which makes the new window with it.
        closeWindow();
        m_desktop = std::make_unique<desktop::DesktopNotifier>(address);
        m_notifier = m_desktop.get();
        openWindow();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntry));
        m_bus = std::make_unique<TestBus>();
        // A failure here keeps Qt Test from running any of the tests, which could not reach the
        // bus.
        QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
    }

    void init()
    {
        setUpFolder();
        QDir().mkpath(m_appFolder + QStringLiteral("/gmic"));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE),
                            m_appFolder + QStringLiteral("/gmic/gmic")));
        // Set before openWindow, so that the window starts without a notifier.
        m_notifier = nullptr;
        openWindow();
    }

    void cleanup()
    {
        // Runs after a failed test too. The window goes first, then the pointer, and the notifier
        // last, so nothing is left that points to a deleted one.
        closeWindow();
        m_notifier = nullptr;
        m_desktop.reset();
    }

    void showsEachFailureAndFindsItsRow()
    {
        QVERIFY(results()->isHidden());
        convertWithTwoFailures();
        // The status bar says what it always said.
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted, 2 failed"));
        QCOMPARE(m_shell.calls, QStringList{"beep"});

        QVERIFY(results()->isVisible());
        QCOMPARE(resultsText(), QStringLiteral("Completed 2 converted, 2 failed"));
        const QTreeWidget &failures = *failureList();
        QCOMPARE(failures.topLevelItemCount(), 2);
        const widgets::ImageListWidget &list = *ui().imageList;
        // The first picture succeeded, so failure 0 belongs to row 1 and failure 1 to row 2. Each
        // entry shows the file name and the reason, with the full path as its tool tip.
        for (const int entry : {0, 1}) {
            const int row = entry + 1;
            const QTreeWidgetItem &item = *failures.topLevelItem(entry);
            QCOMPARE(item.text(0), QFileInfo(list.rowPath(row)).fileName());
            QVERIFY(!list.failure(row).isEmpty());
            QCOMPARE(item.text(1), list.failure(row));
            QCOMPARE(item.toolTip(0), list.rowPath(row));
        }
        QCOMPARE(failures.topLevelItem(0)->text(0), QStringLiteral("missing.png"));
        QCOMPARE(failures.topLevelItem(1)->text(0), QStringLiteral("broken.png"));

        chooseFailure(0);
        QCOMPARE(selectedRows(), QList<int>{1});
        QCOMPARE(list.currentRow(), 1);

        // A row the user has moved is found where it went; one far down the
        // list is scrolled into view.
        QStringList more;
        for (int i = 0; i < 40; ++i)
            more << picture(QStringLiteral("more/%1.png").arg(i));
        add(more);
        // The button moves the selected rows, and row 1 is still selected from the choice above;
        // without this it would move as well.
        ui().imageList->clearSelection();
        ui().imageList->setRowSelected(2, true);
        QTest::mouseClick(ui().moveToBottomButton, Qt::LeftButton);
        const int last = list.rowCount() - 1;
        QCOMPARE(QFileInfo(list.rowPath(last)).fileName(), QStringLiteral("broken.png"));
        // Brings the moved row out of view, so that the check below proves the choice scrolled to
        // it. The failure still points to the same picture, though its row number is no longer 2.
        ui().imageList->scrollToTop();
        chooseFailure(1);
        QCOMPARE(selectedRows(), QList<int>{last});
        QVERIFY(list.viewport()->rect().contains(list.rowRect(last)));

        // A failure whose row was removed can no longer be found.
        ui().imageList->clearSelection();
        // Moving row 2 away left the rows above it alone, so row 1 is still missing.png, the first
        // failure.
        ui().imageList->setRowSelected(1, true);
        ui().actionDeleteSelected->trigger();
        // Only the entry whose row is gone is greyed out. It stays in the view, so the failures of
        // the batch can still be read.
        QVERIFY(failures.topLevelItem(0)->isDisabled());
        QVERIFY(!failures.topLevelItem(1)->isDisabled());
        QVERIFY(results()->isVisible());

        // Clearing the list takes the view away; the next batch brings a new one.
        ui().actionClear->trigger();
        QVERIFY(results()->isHidden());
        add({picture(QStringLiteral("in/again.png"))});
        convert();
        QVERIFY(results()->isVisible());
        // The failed count is left out when it is zero, and the empty failure list is hidden
        // below.
        QCOMPARE(resultsText(), QStringLiteral("Completed 1 converted"));
        QCOMPARE(failures.topLevelItemCount(), 0);
        QVERIFY(failures.isHidden());
    }

    void closesAndGoesDuringTheNextBatch()
    {
        add({picture(QStringLiteral("in/a.png"))});
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        convert();
        QVERIFY(results()->isVisible());
        QTest::mouseClick(control<QToolButton>(m_form.get(), "closeResultsButton"), Qt::LeftButton);
        QVERIFY(results()->isHidden());
        // Closing the results must not take the image list with it.
        QVERIFY(ui().imageList->isVisible());

        convert();
        QVERIFY(results()->isVisible());
        // While a batch runs there is no view of the one before; one
        // stopped before its first image says so.
        ui().convertButton->click();
        // Checked right after the click, without waiting: the old results have to go as the batch
        // starts, not when it ends.
        QVERIFY(results()->isHidden());
        // The same button stops a running batch. The events of the tool have had no chance to run
        // between the two clicks, so no image can be finished, and the count is 0.
        ui().convertButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QVERIFY(results()->isVisible());
        QCOMPARE(resultsText(), QStringLiteral("Stopped 0 converted"));
        QCOMPARE(status(), QStringLiteral("Stopped"));
    }

    void opensTheDestination_data()
    {
        QTest::addColumn<bool>("desktopAnswers");
        QTest::newRow("file manager") << true;
        QTest::newRow("none") << false;
    }

    void opensTheDestination()
    {
        QFETCH(bool, desktopAnswers);
        // Makes the recorder report that the desktop could not open the folder, which is what
        // brings up the message below.
        m_shell.desktopAnswers = desktopAnswers;
        const QString out = convertWithTwoFailures();
        // Drops the beep that the end of the batch left, so only the call made by the button
        // remains.
        m_shell.calls.clear();
        QTest::mouseClick(control<QPushButton>(m_form.get(), "openDestinationButton"),
                          Qt::LeftButton);
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openFile ") + out});
        QCOMPARE(m_dialogs.messages.size(), desktopAnswers ? 0 : 1);
        if (!desktopAnswers) {
            QCOMPARE(m_dialogs.messages[0].text,
                     QStringLiteral("The desktop has no file manager to open this folder."));
            QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral("ERROR"));
        }
    }

    void tellsTheDesktopOnlyWhenInactive_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window inactive") << false;
        QTest::newRow("window active") << true;
    }

    void tellsTheDesktopOnlyWhenInactive()
    {
        QFETCH(bool, active);
        RecordingNotifications desktop(m_bus->address());
        QVERIFY(desktop.isRegistered());
        LauncherListener launcher(m_bus->address());
        openOnTheBus(m_bus->address());
        QWidget elsewhere;
        if (active) {
            m_form->activateWindow();
            QTRY_VERIFY(m_form->isActiveWindow());
        } else {
            lookElsewhere(elsewhere);
        }

        const QString out = convertWithTwoFailures();
        QVERIFY(results()->isVisible());
        if (active) {
            // What the notifier sends now arrives after anything it sent
            // before: the bus keeps one sender's messages in order.
            m_desktop->setLauncherProgress(0.25);
            m_desktop->notify({QStringLiteral("marker"), {}, {}});
            QTRY_COMPARE(launcher.updates.size(), 1);
            QCOMPARE(launcher.updates[0].properties.value(QStringLiteral("progress")).toDouble(),
                     0.25);
            QTRY_COMPARE(desktop.shown.size(), 1);
            QCOMPARE(desktop.shown[0].summary, QStringLiteral("marker"));
            return;
        }

        QTRY_COMPARE(desktop.shown.size(), 1);
        const RecordingNotifications::Shown shown = desktop.shown[0]; // a copy: more come
        QCOMPARE(shown.summary, QStringLiteral("Completed: 2 converted, 2 failed"));
        // Actions travel as pairs of a key and a caption. The key, not the caption, comes back
        // when the button is pressed.
        QCOMPARE(shown.actions, QStringList({"open-folder", "Open Folder"}));
        QCOMPARE(shown.appName, QCoreApplication::applicationName());
        QCOMPARE(shown.appIcon, QString::fromLatin1(DesktopEntry));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QString::fromLatin1(DesktopEntry));

        // Progress while it ran, from 0 to all, and none shown at its end.
        QTRY_VERIFY(
            !launcher.updates.isEmpty() &&
            !launcher.updates.last().properties.value(QStringLiteral("progress-visible")).toBool());
        // At least a start, an end and the message that hides the bar.
        QVERIFY(launcher.updates.size() >= 3);
        // Lies below every valid progress, so that a first update of 0 passes the comparison.
        double before = -1;
        // Stops one short of the end, because the last update hides the bar and is checked above.
        for (qsizetype i = 0; i + 1 < launcher.updates.size(); ++i) {
            const LauncherListener::Heard &update = launcher.updates[i];
            QCOMPARE(update.app, QStringLiteral("application://%1.desktop").arg(DesktopEntry));
            QVERIFY(update.properties.value(QStringLiteral("progress-visible")).toBool());
            const double progress = update.properties.value(QStringLiteral("progress")).toDouble();
            QVERIFY2(progress >= before && progress <= 1.0, qPrintable(QString::number(progress)));
            before = progress;
        }
        // The last visible update has to show the full bar; failed pictures count as done too, or
        // it would stop at a half.
        QCOMPARE(before, 1.0);

        // The notification's button opens the destination; another
        // notification's does not.
        m_shell.calls.clear();
        // Three actions are sent and two may pass. The notifier drops the one with a foreign
        // number; "default" gets through but opens nothing, so the shell records a single call.
        QSignalSpy chosen(m_desktop.get(), &desktop::DesktopNotifier::actionInvoked);
        desktop.invokeAction(shown.id + 1, QStringLiteral("open-folder"));
        desktop.invokeAction(shown.id, QStringLiteral("default"));
        desktop.invokeAction(shown.id, QStringLiteral("open-folder"));
        // One sender's signals arrive in order: the second of ours comes last.
        QTRY_COMPARE(chosen.size(), 2);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("default"));
        QCOMPARE(chosen[1][0].toString(), QStringLiteral("open-folder"));
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openFile ") + out});

        // The next batch's notification takes the place of this one.
        convert();
        QTRY_COMPARE(desktop.shown.size(), 2);
        // Naming the earlier number asks the service to replace that notification, so results do
        // not pile up.
        QCOMPARE(desktop.shown[1].replacesId, shown.id);
    }

    void endsNormallyWithoutTheService_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("no notification service") << true;
        QTest::newRow("no bus") << false;
    }

    void endsNormallyWithoutTheService()
    {
        QFETCH(bool, bus);
        // In one case the bus is there but nobody offers the notification service on it; in the
        // other the address names a socket that does not exist. Neither may hold up the batch or
        // show a message.
        openOnTheBus(bus ? m_bus->address()
                         : QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        QWidget elsewhere;
        lookElsewhere(elsewhere);

        convertWithTwoFailures();
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted, 2 failed"));
        QVERIFY(results()->isVisible());
        QVERIFY(m_dialogs.messages.isEmpty());
        // The window still works: another batch runs to its end.
        convert();
        QCOMPARE(status(), QStringLiteral("Completed"));
        QVERIFY(m_dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestBatchResults)
#include "tst_batchresults.moc"
