/*
 * Drives the real main window through its controls and checks what the user would see, what lands
 * in settings.ini and what is asked of dialogs and desktop. Before each test function or data row,
 * init renews the temporary program folder and the recorders; makeForm then builds a window on
 * them. Settings files have to be written before makeForm, and dialog answers queued before the
 * click that needs them. Two tests run a real G'MIC through a link in that folder, so they wait on
 * the window's state with long timeouts.
 */
#include "about/aboutdialog.h"
#include "app/mainwindow.h"
#include "cli/commandline.h"
#include "mainwindowfixture.h"
#include "platform/folders.h"
#include "platform/inistore.h"
#include "recordingseams.h"
#include "testfiles.h"
#include "web/siteaddress.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

using app::MainWindow;

namespace {

// The .example domain is reserved, so no address built from this host leads to a real site. It
// goes into the window's environment and into the addresses the tests expect.
const QString SiteHost = QStringLiteral("site.example");

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// What a tool button keeps on either side of its caption, at least.
constexpr int ToolButtonMargin = 3;

// Names and descriptions of everything below an accessible object.
void collectAccessible(QAccessibleInterface *node, QStringList &out)
{
    // An accessible parent may hand out a null child, so the check here covers the recursion as
    // well as the first call.
    if (!node)
        return;
    out << node->text(QAccessible::Name) << node->text(QAccessible::Description);
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), out);
}

QByteArray settingsFile(const QByteArray &lines)
{
    // Serves both as input and as expected result. The caller's lines must bring their own CRLF,
    // the last one too; what is added behind them is the blank line that closes the section.
    return "\xEF\xBB\xBF[Settings]\r\n" + lines + "\r\n";
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_appFolder;
    // The window works with these very objects, so answers queued after makeForm still reach it,
    // and what it asks for can be read here afterwards.
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;

    // Builds a window on the current temporary folder. The executable is where the window gets its
    // product name and version from, which is why startsWithoutVersionInformation passes a path
    // that does not exist.
    std::unique_ptr<MainWindow> makeForm(const QString &executable = QStringLiteral(TESSALOOM_EXE))
    {
        // No site client and no update check: nothing here goes on the network.
        app::AppEnvironment environment{m_appFolder->path(), executable, m_dialogs, m_shell};
        environment.siteHost = SiteHost;
        return std::make_unique<MainWindow>(environment);
    }
    QString settingsPath() const { return m_appFolder->filePath(QStringLiteral("settings.ini")); }
    // In UTF-8, because the result is compared with the raw bytes of the settings file.
    QByteArray desktop() const { return platform::desktopFolder().toUtf8(); }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Assigning a new folder deletes the previous one with its settings.ini, so no test or
        // data row sees the choices of the one before.
        m_appFolder = std::make_unique<QTemporaryDir>();
        m_dialogs = {};
        m_shell = {};
    }

    void firstStart()
    {
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        QCOMPARE(form->windowTitle(), QStringLiteral("KELDARO - Tessaloom"));
        QCOMPARE(form->settingsFolder(), m_appFolder->path() + u'/');
        // Starting without a file already writes the destination and the scale. Format, preview
        // and the other choices stay out of the file until the user makes them.
        QCOMPARE(readFile(settingsPath()),
                 settingsFile("Destination=" + desktop() + "\r\nScale=5\r\n"));
        QCOMPARE(ui.destinationEdit->text(), platform::desktopFolder());
        QCOMPARE(ui.scaleSlider->value(), 5);
        QCOMPARE(ui.scaleSpin->value(), 5);
        QCOMPARE(ui.formatCombo->currentText(), QStringLiteral("PNG"));
        QVERIFY(ui.simpleEffect->isChecked());
        QVERIFY(!ui.actionShowPreview->isChecked());
        QVERIFY(ui.actionUpdateNotifications->isChecked());
        // Checked but greyed out: the setting has its default, while makeForm supplies no update
        // check for it to act on.
        QVERIFY(!ui.actionUpdateNotifications->isEnabled());
        QCOMPARE(ui.statusText->text(), QStringLiteral("0 files"));
        QCOMPARE(ui.imageList->rowCount(), 0);
        QVERIFY(ui.previewPane->isHidden());
        QVERIFY(ui.commandLog->isHidden());
        QVERIFY(form->acceptDrops());
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(m_shell.calls.isEmpty());
    }

    void everyCommandIsInPlace()
    {
        const auto form = makeForm();
        form->show();
        // The accessible tree is read only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QStringList names;
        collectAccessible(QAccessible::queryAccessibleInterface(form.get()), names);
        const QStringList expected = {// tool bar captions and hints
                                      "Add Files", "Add files to the list", "Add Folder",
                                      "Add folder to the list", "Feedback", "Send feedback",
                                      "About", "Show aboutbox", "Help", "Online help",
                                      // picture-only buttons by their hints
                                      "Up", "Down", "Top", "Bottom", "Change Destination Folder",
                                      // the settings panel
                                      "Output Format:", "Pixel Effect:", "Simple", "Quadtree",
                                      "Scale:", "Destination Directory:", "Convert", "Image Files",
                                      // the menu bar
                                      "File", "Edit", "Settings"};
        // Only presence is checked here, so order and duplicates do not matter. The failing name
        // is printed, as the bare condition would not tell which one is missing.
        for (const QString &name : expected)
            QVERIFY2(names.contains(name), qPrintable(name));

        // Turns a menu, found by its object name, into a list with "-" for separators. The
        // comparisons below are exact, so adding, moving or renaming an entry means changing the
        // list here too.
        const auto texts = [&](const char *menu) {
            QStringList result;
            for (const QAction *action :
                 form->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
                result << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return result;
        };
        QCOMPARE(texts("fileMenu"),
                 QStringList({"Clear", "Undo", "-", "Convert Failed Again",
                              "Remove Converted from List", "-", "Add Files...", "Add Folder...",
                              "Add Folder with Sub-folders...", "-", "Exit"}));
        QCOMPARE(texts("editMenu"), QStringList({"Regions", "Delete Region",
                                                 "Copy Regions to Selected Rows", "Find Faces"}));
        QCOMPARE(
            texts("settingsMenu"),
            QStringList({"Show Preview", "Keep date and camera information",
                         "Keep folder structure", "Output Names...", "-", "Reset to Defaults..."}));
        QCOMPARE(texts("helpMenu"), QStringList({"Online Help", "-", "Update Notifications", "-",
                                                 "Send Feedback...", "About..."}));
        QCOMPARE(texts("listMenu"),
                 QStringList({"Open", "Open Folder Location...", "Properties", "-",
                              "Delete Selected", "Delete All", "Undo", "-", "Convert Failed Again",
                              "Remove Converted from List", "-", "Copy Regions to Selected Rows",
                              "Find Faces"}));
    }

    void restoresStoredChoices_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("preview");
        // The file right after the start, before any user action. %D stands for the desktop
        // folder, which is known only at run time.
        QTest::addColumn<QByteArray>("written");

        // An out-of-range number is clamped and the clamped value written back: 250 becomes 100.
        // Destination was missing, so it is added behind the key that was there.
        QTest::newRow("scale above range") << QByteArray("Scale=250") << 100 << "PNG" << false
                                           << QByteArray("Scale=100\r\nDestination=%D\r\n");
        QTest::newRow("scale below range") << QByteArray("Scale=-4") << 0 << "PNG" << false
                                           << QByteArray("Scale=0\r\nDestination=%D\r\n");
        QTest::newRow("scale not a number") << QByteArray("Scale=abc") << 5 << "PNG" << false
                                            << QByteArray("Scale=5\r\nDestination=%D\r\n");
        // $0A is read as 10 and stored again in decimal, under the key's own lower-case spelling.
        QTest::newRow("scale in hex, key in lower case")
            << QByteArray("scale=$0A") << 10 << "PNG" << false
            << QByteArray("scale=10\r\nDestination=%D\r\n");
        QTest::newRow("format and preview as stored")
            << QByteArray("Format=JPG\r\nShowPreview=ON\r\nDestination=/out") << 5 << "JPG" << true
            << QByteArray("Format=JPG\r\nShowPreview=ON\r\nDestination=/out\r\nScale=5\r\n");
        // Keys match without case, but these values do not: jpg and on are not recognised, so the
        // window shows PNG and no preview. The file keeps the words as they were, since only a
        // user's choice replaces them.
        QTest::newRow("format and preview in lower case")
            << QByteArray("Format=jpg\r\nShowPreview=on\r\nDestination=/out") << 5 << "PNG" << false
            << QByteArray("Format=jpg\r\nShowPreview=on\r\nDestination=/out\r\nScale=5\r\n");
    }

    void restoresStoredChoices()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, scale);
        QFETCH(QString, format);
        QFETCH(bool, preview);
        QFETCH(QByteArray, written);

        QVERIFY(writeFile(settingsPath(), settingsFile(stored + "\r\n")));
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        QCOMPARE(ui.scaleSlider->value(), scale);
        QCOMPARE(ui.scaleSpin->value(), scale);
        QCOMPARE(ui.formatCombo->currentText(), format);
        QCOMPARE(ui.actionShowPreview->isChecked(), preview);
        // QFETCH gave this function a copy, so replacing the placeholder leaves the row's own data
        // alone.
        written.replace("%D", desktop());
        QCOMPARE(readFile(settingsPath()), settingsFile(written));
    }

    void qualityGoesWithTheLossyFormats()
    {
        QVERIFY(writeFile(settingsPath(),
                          settingsFile("Format=WEBP\r\nQuality=40\r\nDestination=/out\r\n")));
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        auto *quality = control<QSpinBox>(form.get(), "qualitySpin");
        QCOMPARE(ui.formatCombo->currentText(), QStringLiteral("WEBP"));
        QCOMPARE(quality->value(), 40);
        QVERIFY(quality->isEnabled());

        // Only JPEG and WebP have a quality to choose.
        for (int index = 0; index < ui.formatCombo->count(); ++index) {
            // Runs through every entry of the box, so a format added later is held to the same
            // rule without a change here.
            ui.formatCombo->setCurrentIndex(index);
            const QString format = ui.formatCombo->currentText();
            QCOMPARE(quality->isEnabled(), format == "JPG" || format == "WEBP");
        }
        // The loop ends on whatever format is last, which may have the quality greyed out. JPG
        // enables it again for the key press; the step from 40 to 39 also shows that switching
        // formats left the value alone.
        ui.formatCombo->setCurrentText(QStringLiteral("JPG"));
        QTest::keyClick(quality, Qt::Key_Down);
        QVERIFY(readFile(settingsPath()).contains("\r\nQuality=39\r\n"));
    }

    void replacesAnUndecodableFile()
    {
        // FF never occurs in UTF-8. One bad byte costs the whole file, so the readable Format=JPG
        // is lost as well and the result equals a first start, without a message.
        QVERIFY(writeFile(settingsPath(), settingsFile("Format=JPG\r\nDestination=/\xFF\r\n")));
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        QCOMPARE(ui.formatCombo->currentText(), QStringLiteral("PNG"));
        QCOMPARE(readFile(settingsPath()),
                 settingsFile("Destination=" + desktop() + "\r\nScale=5\r\n"));
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void userChangesAreStoredAtOnce()
    {
        const auto form = makeForm();
        MainWindowControls ui(form.get());

        ui.destinationEdit->clear();
        // Typed key by key into the emptied field. No Enter or change of focus follows, so the
        // text must be stored while it is being typed.
        QTest::keyClicks(ui.destinationEdit, QStringLiteral("/tmp/x"));
        QVERIFY(readFile(settingsPath()).contains("Destination=/tmp/x\r\n"));

        ui.formatCombo->setCurrentIndex(2); // from code: stores nothing
        QVERIFY(!readFile(settingsPath()).contains("Format="));
        Q_EMIT ui.formatCombo->activated(1);
        // Changing the index from code does not emit activated, the signal Qt keeps for a user's
        // choice. Setting the index and then emitting it leaves box and signal agreeing on entry
        // 1, which is JPG.
        ui.formatCombo->setCurrentIndex(1);
        Q_EMIT ui.formatCombo->activated(1);
        QVERIFY(readFile(settingsPath()).contains("Format=JPG\r\n"));

        ui.scaleSlider->setFocus();
        QTest::keyClick(ui.scaleSlider, Qt::Key_Right);
        QCOMPARE(ui.scaleSpin->value(), 6);
        QVERIFY(readFile(settingsPath()).contains("Scale=6\r\n"));

        // Unlike the format box, the scale is stored even when it is set from code, and the slider
        // follows the spin box as the spin box followed the slider above.
        ui.scaleSpin->setValue(42);
        QCOMPARE(ui.scaleSlider->value(), 42);
        QVERIFY(readFile(settingsPath()).contains("Scale=42\r\n"));

        ui.actionShowPreview->trigger();
        QVERIFY(readFile(settingsPath()).contains("ShowPreview=ON\r\n"));
        ui.actionShowPreview->trigger();
        // Switching off writes OFF instead of removing the key.
        QVERIFY(readFile(settingsPath()).contains("ShowPreview=OFF\r\n"));
        QVERIFY(ui.previewPane->isHidden());
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // Blocks in pixels beside the percentage: nothing stored until chosen,
    // then a key of their own, and the choice back after a restart; the
    // percentage keeps its value meanwhile.
    void blockSizeIsStoredOnceChosen()
    {
        const auto unitOf = [](const MainWindow &form) {
            return control<QComboBox>(&form, "scaleUnitCombo");
        };
        {
            // The window lives only in this block. Its end destroys it, so the window in the next
            // block reads everything from the file, as after a restart.
            const auto form = makeForm();
            const MainWindowControls ui(form.get());
            QComboBox *unit = unitOf(*form);
            QCOMPARE(unit->currentText(), QStringLiteral("%"));
            ui.scaleSpin->setValue(8);
            QVERIFY(!readFile(settingsPath()).contains("BlockSize"));

            unit->setFocus();
            // An arrow key on the closed box picks the next entry as a user would, so the new unit
            // is stored.
            QTest::keyClick(unit, Qt::Key_Down);
            QCOMPARE(unit->currentText(), QStringLiteral("px"));
            // Size and percentage are separate values: the pixels start at 20 although the
            // percentage stands at 8, and the range grows from 100 to 200.
            QCOMPARE(ui.scaleSpin->value(), 20); // the default scale's blocks
            QCOMPARE(ui.scaleSlider->value(), 20);
            QCOMPARE(ui.scaleSpin->maximum(), 200);
            // The leading line end ties the match to the start of a line, so a longer key ending
            // in the same letters would not pass.
            QVERIFY(readFile(settingsPath()).contains("\r\nBlockSize=20\r\n"));
            ui.scaleSlider->setFocus();
            QTest::keyClick(ui.scaleSlider, Qt::Key_Left);
            QCOMPARE(ui.scaleSpin->value(), 19);
            const QByteArray written = readFile(settingsPath());
            QVERIFY(written.contains("\r\nBlockSize=19\r\n"));
            QVERIFY(written.contains("\r\nScale=8\r\n"));
        }
        {
            const auto form = makeForm();
            const MainWindowControls ui(form.get());
            QComboBox *unit = unitOf(*form);
            QCOMPARE(unit->currentText(), QStringLiteral("px"));
            QCOMPARE(ui.scaleSpin->value(), 19);
            QCOMPARE(ui.scaleSlider->value(), 19);
            unit->setFocus();
            QTest::keyClick(unit, Qt::Key_Up);
            QCOMPARE(ui.scaleSpin->value(), 8);
            QCOMPARE(ui.scaleSpin->maximum(), 100);
            // Going back to percent writes 0 and does not remove the key or keep the 19. The third
            // window below must read that 0 as percent.
            QVERIFY(readFile(settingsPath()).contains("\r\nBlockSize=0\r\n"));
        }
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        QCOMPARE(unitOf(*form)->currentText(), QStringLiteral("%"));
        QCOMPARE(ui.scaleSpin->value(), 8);
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void aFailedSaveIsShownAndRetried()
    {
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        // Something that is not a file now stands where the settings go.
        QVERIFY(QFile::remove(settingsPath()));
        // A folder of the same name blocks the save even for a user who may write everywhere,
        // which a read-only file would not do for root.
        QVERIFY(QDir().mkdir(settingsPath()));
        ui.scaleSpin->setValue(9);
        // One change gives one message. The window stays usable and the new scale is still held in
        // memory.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().caption, QStringLiteral("ERROR"));
        QCOMPARE(m_dialogs.messages.first().icon, desktop::MessageIcon::Error);
        QVERIFY(
            m_dialogs.messages.first().text.startsWith(QStringLiteral("System Error.  Code: ")));

        QVERIFY(QDir().rmdir(settingsPath()));
        // Changing another setting triggers the next save. The file was gone, so finding Scale=9
        // in it as well shows that the value from the failed save had been kept.
        ui.destinationEdit->setText(QStringLiteral("/dest"));
        QCOMPARE(readFile(settingsPath()), settingsFile("Destination=/dest\r\nScale=9\r\n"));
    }

    void resetToDefaults_data()
    {
        QTest::addColumn<QString>("pressed"); // the box's button
        QTest::newRow("no") << "No";
        QTest::newRow("yes") << "Yes";
    }

    void resetToDefaults()
    {
        QFETCH(QString, pressed);
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        // The spy has to be connected before the action runs, as it only counts signals emitted
        // after its creation.
        QSignalSpy terminated(form.get(), &MainWindow::terminateRequested);
        const QByteArray before = readFile(settingsPath());
        // The question is asked and answered inside trigger(), so the button press must be queued
        // first.
        m_dialogs.buttonPresses = {pressed};
        ui.actionResetToDefaults->trigger();

        QCOMPARE(m_dialogs.messages.size(), 1);
        const desktop::MessageRequest &asked = m_dialogs.messages.first();
        QCOMPARE(asked.text, QStringLiteral("Restart Application?"));
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.icon, desktop::MessageIcon::Question);
        QCOMPARE(asked.buttons.size(), 2);
        QCOMPARE(asked.buttons[0].caption, QStringLiteral("Yes"));
        QCOMPARE(asked.buttons[1].caption, QStringLiteral("No"));

        if (pressed == QStringLiteral("No")) {
            QCOMPARE(readFile(settingsPath()), before);
            QVERIFY(m_shell.calls.isEmpty());
            QCOMPARE(terminated.size(), 0);
            return;
        }
        QVERIFY(!QFile::exists(settingsPath()));
        QCOMPARE(m_shell.calls, QStringList{"startProgram " TESSALOOM_EXE});
        // The window only asks to be ended by a signal. Nobody acts on it here, so the form stays
        // alive for the check below.
        QCOMPARE(terminated.size(), 1);
        // Nothing more is written: the next start finds no file.
        ui.destinationEdit->setText(QStringLiteral("/late"));
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void exitEndsTheProgram()
    {
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        form->show();
        // Connected before the action, so that hiding the window and the single request to end are
        // both seen as results of Exit.
        QSignalSpy terminated(form.get(), &MainWindow::terminateRequested);
        ui.actionExit->trigger();
        QCOMPARE(terminated.size(), 1);
        QVERIFY(!form->isVisible());
    }

    void onlineHelp()
    {
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        form->show();
        // Keyboard focus takes effect only in an active window, so being merely exposed would not
        // be enough for F1.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QString help = QStringLiteral("openUrl https://%1/help/tessaloom/").arg(SiteHost);

        // F1 from a control deep in the window, the menu item and the tool button.
        ui.destinationEdit->setFocus();
        QTest::keyClick(ui.destinationEdit, Qt::Key_F1);
        ui.actionOnlineHelp->trigger();
        QTest::mouseClick(ui.helpButton, Qt::LeftButton);
        // Each of the three ways must open the page exactly once; a key press handled twice would
        // show up as a fourth call.
        QCOMPARE(m_shell.calls, QStringList({help, help, help}));
    }

    void helpAddresses_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("address");
        QTest::newRow("one word") << "Tessaloom"
                                  << "https://site.example/help/tessaloom/";
        // The product name is put in lower case and its blanks become hyphens.
        QTest::newRow("several words") << "Tessa Loom Pro"
                                       << "https://site.example/help/tessa-loom-pro/";
        // An empty name leaves an empty path segment, hence the two slashes at the end.
        QTest::newRow("nameless") << ""
                                  << "https://site.example/help//";
    }

    void helpAddresses()
    {
        QFETCH(QString, product);
        QFETCH(QString, address);
        QCOMPARE(web::helpPageAddress(product, QStringLiteral("site.example")).toString(), address);
    }

    void aboutOpensANewModalWindowEachTime()
    {
        const auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QTest::mouseClick(control<QToolButton>(form.get(), "aboutButton"), Qt::LeftButton);
        // The click returns while the dialog is open, so the window is modal without a nested
        // event loop and the test can go on working it. QPointer turns null when the dialog is
        // deleted, which is how its release is seen below.
        QPointer<about::AboutDialog> first = form->findChild<about::AboutDialog *>();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        QVERIFY(first->isModal());
        QCOMPARE(first->windowTitle(), QStringLiteral("About Tessaloom"));
        QCOMPARE(control<QLabel>(first, "nameLabel")->text(), QStringLiteral("Tessaloom 1.2"));
        QCOMPARE(control<QLabel>(first, "siteLink")->text(), SiteHost);

        // The licence is looked for in the program's folder.
        control<QAction>(first, "actionLicense")->trigger();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().text, QStringLiteral("File not found!"));
        const QString license = m_appFolder->filePath(QStringLiteral("license.txt"));
        QVERIFY(writeFile(license, "MIT License\n"));
        // The same dialog now finds the file, so the look-up is done on each request and not once
        // on opening. The list of calls below has one entry, as the failed attempt opened nothing.
        control<QAction>(first, "actionLicense")->trigger();
        QCOMPARE(m_shell.calls, QStringList{QStringLiteral("openFile ") + license});

        QTest::mouseClick(control<QPushButton>(first, "okButton"), Qt::LeftButton);
        QTRY_VERIFY(!first); // freed on closing

        // The second round goes through the menu action and closes with Escape, so both ways in
        // and both ways out are covered.
        control<QAction>(form.get(), "actionAbout")->trigger();
        QPointer<about::AboutDialog> second = form->findChild<about::AboutDialog *>();
        QVERIFY(second);
        QTRY_VERIFY(second->isVisible());
        QTest::keyClick(control<QPushButton>(second, "infoButton"), Qt::Key_Escape);
        QTRY_VERIFY(!second);
        QCOMPARE(form->findChildren<about::AboutDialog *>().size(), 0);
    }

    void convertsWithTheChosenEffectAndScale()
    {
        QVERIFY(QDir(m_appFolder->path()).mkdir(QStringLiteral("gmic")));
        // The window expects the tool as gmic/gmic below the program folder. A link is enough and
        // must be there before the first batch starts.
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE),
                            m_appFolder->filePath(QStringLiteral("gmic/gmic"))));
        // The blank in the name shows that the path is quoted in the command and survives into the
        // output names.
        const QString input = m_appFolder->filePath(QStringLiteral("in put.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // Draws bright dots along a diagonal. The remainder keeps y inside the 30 rows: x = 35
        // gives y = 5.
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, x % 30, qRgb(250, 200, 10));
        QVERIFY(picture.save(input));

        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        m_dialogs.fileAnswers = {{input}};
        QTest::mouseClick(ui.addFilesButton, Qt::LeftButton);
        // Files are added in the background under a wait cursor, so its removal tells that the row
        // can be converted.
        QTRY_VERIFY(!QApplication::overrideCursor());
        // The output goes beside the input on purpose, so the file names clash: in put.png exists,
        // the first result becomes (2), the next (3) and the last (4).
        ui.destinationEdit->setText(m_appFolder->path());
        ui.quadtreeEffect->click();
        QCOMPARE(ui.scaleSlider->value(), 5);
        QTest::mouseClick(ui.convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui.summaryText->text(), QStringLiteral("1 converted"), ToolWait);
        // The name never replaces the input beside it.
        QCOMPARE(QImage(m_appFolder->filePath(QStringLiteral("in put (2).png"))).size(),
                 QSize(40, 30));
        const QStringList log = ui.commandLog->toPlainText().split(u'\n');
        QVERIFY2(log.first().startsWith(QStringLiteral("gmic \"") + input +
                                        QStringLiteral("\" fx_quadtree 0,167,0.5,")),
                 qPrintable(log.first()));
        QCOMPARE(log.at(1), QStringLiteral("Commencing processing..."));

        // The controls are read afresh for every batch.
        ui.simpleEffect->click();
        // The effect and the scale change while the window stays open. The command in the log must
        // show both, pixelize and 3, and no value of the first batch.
        ui.scaleSpin->setValue(3);
        QTest::mouseClick(ui.convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui.summaryText->text(), QStringLiteral("1 converted"), ToolWait);
        QVERIFY(ui.commandLog->toPlainText().contains(QStringLiteral("\" pixelize 3 -o \"")));
        QVERIFY(QFile::exists(m_appFolder->filePath(QStringLiteral("in put (3).png"))));

        // Blocks of 8 pixels from the corner, the last ones cut by the edges.
        control<QComboBox>(form.get(), "scaleUnitCombo")->setCurrentIndex(1);
        ui.scaleSpin->setValue(8);
        QTest::mouseClick(ui.convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui.summaryText->text(), QStringLiteral("1 converted"), ToolWait);
        const QImage blocks(m_appFolder->filePath(QStringLiteral("in put (4).png")));
        QCOMPARE(blocks.size(), QSize(40, 30));
        for (int y = 0; y < 30; ++y) {
            // Integer division finds the corner of a pixel's block: x = 13 gives 8, and y = 29
            // gives 24, so the lowest blocks are only 6 pixels high. Every pixel must equal that
            // corner.
            for (int x = 0; x < 40; ++x)
                QCOMPARE(blocks.pixel(x, y), blocks.pixel(x / 8 * 8, y / 8 * 8));
        }
        // A picture of one colour would pass the loop above. The first block holds eight dots of
        // the diagonal and the one to its right none, so their colours must differ.
        QVERIFY(blocks.pixel(0, 0) != blocks.pixel(8, 0));
    }

    void sizesFollowTheFont_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<qreal>("scale"); // of the desktop's font
        QTest::newRow("English") << false << 1.0;
        QTest::newRow("English, larger font") << false << 1.5;
        QTest::newRow("German") << true << 1.0;
        QTest::newRow("German, larger font") << true << 1.5;
    }

    // Nothing is cut off at a larger font or in the longer German words:
    // the window as it first opens, after a batch with a failure, the
    // preview showing.
    void sizesFollowTheFont()
    {
        QFETCH(bool, german);
        QFETCH(qreal, scale);
        const QFont desktopFont = QApplication::font();
        QTranslator translator;
        // Font and translator belong to the whole application, so they are put back even when a
        // failed check leaves the function early. The translator is declared before the guard and
        // so still exists when the guard removes it; in the English rows there is simply nothing
        // to remove.
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QApplication::setFont(desktopFont);
        });
        if (german) {
            QVERIFY(translator.load(QLocale(QLocale::German), QStringLiteral("tessaloom"),
                                    QStringLiteral("_"), QStringLiteral(":/i18n")));
            QCoreApplication::installTranslator(&translator);
        }
        QFont font = desktopFont;
        font.setPointSizeF(desktopFont.pointSizeF() * scale);
        // Font and language are set before makeForm, so the window is laid out with them from the
        // start, as in a real run.
        QApplication::setFont(font);

        QVERIFY(QDir(m_appFolder->path()).mkdir(QStringLiteral("gmic")));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE),
                            m_appFolder->filePath(QStringLiteral("gmic/gmic"))));
        QVERIFY(writeFile(settingsPath(), settingsFile("ShowPreview=ON\r\n")));
        QStringList pictures;
        for (const char *name : {"harbour.png", "market.png", "gone.png", "station.png"}) {
            pictures << m_appFolder->filePath(QLatin1String("pictures/") + QLatin1String(name));
            QVERIFY(writePicture(pictures.last(), 40, 30));
        }
        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        m_dialogs.fileAnswers = {pictures};
        QTest::mouseClick(ui.addFilesButton, Qt::LeftButton);
        QTRY_COMPARE(ui.imageList->rowCount(), int(pictures.size()));
        // Deleted only after it has been listed, so exactly this picture fails in the batch and
        // the counts have a failure to report.
        QVERIFY(QFile::remove(pictures[2]));
        ui.destinationEdit->setText(m_appFolder->filePath(QStringLiteral("out")));
        // The caption depends on the language, so it is remembered instead of spelled out. It
        // changes while a batch runs, and its return marks the end.
        const QString idle = ui.convertButton->text();
        QTest::mouseClick(ui.convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui.convertButton->text(), idle, ToolWait);
        auto *counts = control<QLabel>(form.get(), "countsLabel");
        QVERIFY(counts->isVisible());
        // A click in the middle of the first row selects a picture that still exists, which makes
        // the preview load.
        QTest::mouseClick(ui.imageList->viewport(), Qt::LeftButton, {},
                          ui.imageList->rowRect(0).center());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.previewPane->image().isNull(), ToolWait);
        QVERIFY(ui.previewPane->isVisible());

        // Every caption of the tool bar whole: the button asks for its text
        // and its margins, and gets what it asks for.
        const auto *toolBar = control<QWidget>(form.get(), "toolBar");
        for (const QToolButton *button : toolBar->findChildren<QToolButton *>()) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            const QString sizes = QStringLiteral("%1: text %2, asks %3, has %4")
                                      .arg(button->text())
                                      .arg(text)
                                      .arg(button->sizeHint().width())
                                      .arg(button->width());
            // Two conditions together: the button must ask for its text plus 3 pixels on either
            // side, and the layout must grant what it asks. With one alone, a caption could still
            // be cut off.
            QVERIFY2(button->sizeHint().width() >= text + 2 * ToolButtonMargin, qPrintable(sizes));
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(sizes));
            QVERIFY(button->height() >= button->sizeHint().height());
        }
        // The batch's counts on one line, not cut off.
        const QString line = counts->text();
        QVERIFY2(counts->width() >= counts->fontMetrics().horizontalAdvance(line),
                 qPrintable(line));
        // If the text needed a second line at this width, heightForWidth would ask for more height
        // than the label has.
        QVERIFY(counts->height() >= counts->heightForWidth(counts->width()));
        auto *outcome = control<QLabel>(form.get(), "outcomeLabel");
        QVERIFY(outcome->width() >= outcome->sizeHint().width());
        // The list keeps several rows and whole column titles.
        const int rows = ui.imageList->viewport()->height() / ui.imageList->sizeHintForRow(0);
        QVERIFY2(rows >= 5, qPrintable(QString::number(rows)));
        const QHeaderView *header = ui.imageList->header();
        // Starts at 1, so the first column is left out of the title check.
        for (int column = 1; column < header->count(); ++column)
            QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
    }

    // main() hands its arguments over this way: "tessaloom a.png b.jpg" from a
    // terminal, or "Open with" in a file manager.
    void commandLineFilesJoinTheListAsADropWould()
    {
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(photoLike(64, 48).save(work.filePath(QStringLiteral("a.png"))));
        QVERIFY(photoLike(32, 24).save(work.filePath(QStringLiteral("sub/b.jpg")), "JPEG"));
        // The file has a correct PNG signature but no image behind it. It is therefore taken for a
        // picture and fails on decoding, unlike notes.txt, which is passed over without a message.
        QVERIFY(writeFile(work.filePath(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\nbroken"));
        QVERIFY(writeFile(work.filePath(QStringLiteral("notes.txt")), "not a picture"));

        const auto form = makeForm();
        const MainWindowControls ui(form.get());
        // The first argument is the program's own name and is not a path to add. Relative names
        // are resolved against the given working folder and dots are cleaned out, so
        // sub/../sub/b.jpg is listed as sub/b.jpg.
        form->addPaths(cli::commandLinePaths(
            {QStringLiteral("tessaloom"), QStringLiteral("a.png"), QStringLiteral("./broken.png"),
             QStringLiteral("notes.txt"), work.filePath(QStringLiteral("sub/../sub/b.jpg"))},
            work.path()));

        // Loading runs in the background, so both the rows and the message are waited for.
        QTRY_COMPARE(ui.imageList->rowCount(), 2);
        QTRY_COMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().caption, QStringLiteral("ERROR"));
        QCOMPARE(m_dialogs.messages.first().icon, desktop::MessageIcon::Error);
        QVERIFY(m_dialogs.messages.first().text.startsWith(
            work.filePath(QStringLiteral("broken.png")) + QStringLiteral("\n\n")));
        QStringList listed;
        for (int row = 0; row < ui.imageList->rowCount(); ++row)
            listed << ui.imageList->model()->index(row, 0).data().toString();
        // Sorted before comparing, so the test does not depend on the order in which the files
        // were added.
        listed.sort();
        QCOMPARE(listed, QStringList({work.filePath(QStringLiteral("a.png")),
                                      work.filePath(QStringLiteral("sub/b.jpg"))}));
        QCOMPARE(ui.statusText->text(), QStringLiteral("2 files"));
    }

    void startsWithoutVersionInformation()
    {
        const auto form = makeForm(m_appFolder->filePath(QStringLiteral("no such program")));
        // With no program file to read, product and company names are empty and only the separator
        // of the title is left. The window must still start and write its settings.
        QCOMPARE(form->windowTitle(), QStringLiteral(" - "));
        QCOMPARE(form->identity().version, QStringLiteral("65535.65535"));
        QVERIFY(QFile::exists(settingsPath()));
    }
};

// These tests need widgets, so this main creates a QApplication, unlike the settings store's
// tests.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
