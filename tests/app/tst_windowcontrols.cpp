/*
 * Presses keys in an open main window and checks what they set off, then measures its icons
 * against a light and a dark background. A fresh program folder and window are made before each
 * test row and closed after it, so rows do not build on one another. Dialogs and desktop calls are
 * recorded by the fixture, and the tests read those records. The tables hold object names, which
 * are looked up in the window at run time. Shortcuts need an active window, so the setup waits for
 * that before any key is sent.
 */
#include "iconcontrast.h"
#include "mainwindowfixture.h"
#include "testfiles.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include <memory>

// The main window from the keyboard, and its pictures on a light and a
// dark palette.
class TestWindowControls : public QObject, private MainWindowFixture
{
    Q_OBJECT

    QMenu *menu(const char *name) const { return control<QMenu>(m_form.get(), name); }

    // What a screen reader hears for `action`'s item in `menu`: its key.
    static QString shownKey(QMenu *menu, const QAction *action)
    {
        // Goes through the accessibility interface, so it reads the key as announced, not the
        // shortcut stored in the action. The item's place among the menu's actions is used as its
        // place among the accessible children.
        QAccessibleInterface *items = QAccessible::queryAccessibleInterface(menu);
        const int index = int(menu->actions().indexOf(action));
        // indexOf() gives -1 for an action of another menu. The text returned then matches no
        // expected key, so the comparison fails with a readable reason.
        if (!items || index < 0 || index >= items->childCount())
            return QStringLiteral("(not in the menu)");
        return items->child(index)->text(QAccessible::Accelerator);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // QTest runs this before each data row, not once per test function.
    void init()
    {
        setUpFolder();
        // A tool that is never run: an empty list converts nothing.
        QDir().mkpath(m_appFolder + QStringLiteral("/gmic"));
        QVERIFY(writeFile(m_appFolder + QStringLiteral("/gmic/gmic"), "#!/bin/sh\nexit 1\n"));
        QVERIFY(QFile::setPermissions(m_appFolder + QStringLiteral("/gmic/gmic"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    void cleanup()
    {
        closeWindow();
        // The palette belongs to the application, not the window, so the dark row of
        // picturesStandOut() would otherwise carry over into later tests.
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void shortcutsTriggerTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("action"); // its object name; empty: no menu item
        // Chooses the check after the key press. A word that matches none of the branches falls
        // into the last one, which expects an empty list.
        QTest::addColumn<QString>("effect");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << "actionAddFiles"
                                << "file dialog";
        QTest::newRow("Ctrl+Shift+O")
            << int(Qt::Key_O) << (ctrl | Qt::ShiftModifier) << "actionAddFolder"
            << "folder dialog";
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << "actionExit"
                                << "closed";
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << ""
                                     << "converted";
        // The keypad's Enter has a key code of its own and comes with the keypad modifier, so the
        // Ctrl+Return row does not cover it.
        QTest::newRow("Ctrl+Enter on the keypad")
            << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << ""
            << "converted";
        QTest::newRow("F1") << int(Qt::Key_F1) << none << "actionOnlineHelp"
                            << "help page";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << ""
                                << "row deleted";
    }

    // Each key, pressed where the focus is (the list, as after adding
    // pictures), does what its command does.
    void shortcutsTriggerTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, action);
        QFETCH(QString, effect);
        add({picture(QStringLiteral("in/a.png"))});
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        // The Delete row needs a current picture to act on; the other rows share the same starting
        // point.
        ui().imageList->setCurrentIndex(ui().imageList->model()->index(0, 0));
        ui().imageList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), ui().imageList);
        if (effect == QStringLiteral("converted"))
            ui().actionClear->trigger(); // an empty list: no tool run
        // Stays null for rows without a menu item, which are then judged by their effect alone.
        std::unique_ptr<QSignalSpy> triggered;
        if (!action.isEmpty())
            triggered = std::make_unique<QSignalSpy>(
                control<QAction>(m_form.get(), qPrintable(action)), &QAction::triggered);
        QSignalSpy ended(m_form.get(), &app::MainWindow::terminateRequested);
        // Counted just before the key, after the picture was added, so that the check sees the one
        // dialog the key opens and none from the preparation.
        const qsizetype fileDialogs = m_dialogs.fileDialogs.size();

        // Sent to the widget that has the focus, as a real key press would be, so a list that
        // swallowed the key would be noticed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

        // Exactly one: Qt triggers neither action when two claim the same key in the same place,
        // so a clash shows up here as 0.
        if (triggered)
            QCOMPARE(triggered->count(), 1);
        if (effect == QStringLiteral("file dialog")) {
            QCOMPARE(m_dialogs.fileDialogs.size(), fileDialogs + 1);
        } else if (effect == QStringLiteral("folder dialog")) {
            QCOMPARE(m_dialogs.folderDialogs.size(), 1);
        } else if (effect == QStringLiteral("closed")) {
            QVERIFY(!m_form->isVisible());
            QCOMPARE(ended.count(), 1);
            QVERIFY(m_dialogs.messages.isEmpty()); // no batch, no question
        } else if (effect == QStringLiteral("converted")) {
            // An empty list's batch: "Completed" and the beep.
            QTRY_COMPARE(status(), QStringLiteral("Completed"));
            // The whole record is compared, so any further call to the desktop fails the row as
            // well.
            QCOMPARE(m_shell.calls, QStringList{"beep"});
        } else if (effect == QStringLiteral("help page")) {
            QCOMPARE(m_shell.calls.size(), 1);
            QVERIFY(m_shell.calls[0].startsWith(QStringLiteral("openUrl ")));
        } else {
            // One picture was added above, so an empty list means that the key removed it.
            QCOMPARE(ui().imageList->rowCount(), 0);
        }
        // Closing is the one effect that may hide the window; after the others it has to be still
        // there.
        if (effect != QStringLiteral("closed"))
            QVERIFY(m_form->isVisible());
    }

    void menusShowTheirKeys_data()
    {
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Add Files...") << "fileMenu"
                                      << "actionAddFiles"
                                      << "Ctrl+O";
        QTest::newRow("Add Folder...") << "fileMenu"
                                       << "actionAddFolder"
                                       << "Ctrl+Shift+O";
        QTest::newRow("Exit") << "fileMenu"
                              << "actionExit"
                              << "Ctrl+Q";
        QTest::newRow("Regions") << "editMenu"
                                 << "actionRegions"
                                 << "Ctrl+R";
        // The same key removes a picture in the shortcut test, where the list has the focus; here
        // only the text beside the menu item counts.
        QTest::newRow("Delete Region") << "editMenu"
                                       << "actionDeleteRegion"
                                       << "Del";
        QTest::newRow("Online Help") << "helpMenu"
                                     << "actionOnlineHelp"
                                     << "F1";
    }

    void menusShowTheirKeys()
    {
        QFETCH(QString, menuName);
        QFETCH(QString, action);
        QFETCH(QString, keys);
        QMenu *shown = menu(qPrintable(menuName));
        const QAction *item = control<QAction>(m_form.get(), qPrintable(action));
        QCOMPARE(shownKey(shown, item), keys);
    }

    void altOpensTheMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menuName");
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "fileMenu";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << "editMenu";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << "settingsMenu";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "helpMenu";
    }

    void altOpensTheMenus()
    {
        QFETCH(int, key);
        QFETCH(QString, menuName);
        QMenu *opened = menu(qPrintable(menuName));
        // Makes sure that the menu seen below was opened by the key and was not open already.
        QVERIFY(!opened->isVisible());
        QTest::keyClick(m_form.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(opened->isVisible());
        // Goes to the menu itself, and its closing is waited for, so cleanup() does not meet an
        // open popup.
        QTest::keyClick(opened, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isVisible());
    }

    void picturesStandOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("Fusion, light") << false;
        QTest::newRow("Fusion, dark") << true;
    }

    // The window's pictures keep a clear outline on the palette it has now,
    // changed while it is open.
    void picturesStandOut()
    {
        QFETCH(bool, dark);
        // Set while the window is already open, so icons that were fitted to the palette once at
        // the start would fail the dark row.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const QColor window =
            dark ? darkPalette().color(QPalette::Window)
                 : QApplication::style()->standardPalette().color(QPalette::Window);
        // The icons are read only after the window has taken the new background; before that they
        // could still be those for the old one.
        QTRY_COMPARE(m_form->palette().color(QPalette::Window), window);
        const QList<QAbstractButton *> buttons = {
            ui().addFilesButton,
            ui().addFolderButton,
            ui().helpButton,
            ui().moveUpButton,
            ui().moveDownButton,
            ui().moveToTopButton,
            ui().moveToBottomButton,
            ui().chooseDestinationButton,
            ui().convertButton,
            control<QToolButton>(m_form.get(), "feedbackButton"),
            control<QToolButton>(m_form.get(), "aboutButton")};
        for (QAbstractButton *button : buttons) {
            // Measured on the icon against the plain window colour, not on a picture of the
            // screen. The message gives the object's name and the share reached, so a failure
            // shows how far off it is.
            const double share = rimContrastShare(button->icon(), window);
            QVERIFY2(share >= ClearOutline,
                     qPrintable(QStringLiteral("%1: %2").arg(button->objectName()).arg(share)));
        }
        // Menu actions carry icons of their own, so the buttons passing says nothing about these.
        for (QAction *action : {ui().actionAddFiles, ui().actionAddFolder, ui().actionExit}) {
            const double share = rimContrastShare(action->icon(), window);
            QVERIFY2(share >= ClearOutline,
                     qPrintable(QStringLiteral("%1: %2").arg(action->objectName()).arg(share)));
        }
    }
};

QTEST_MAIN(TestWindowControls)
#include "tst_windowcontrols.moc"
