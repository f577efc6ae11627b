/*
 * Drives a TAppForm through its controls and checks what it leaves behind: the exact bytes of
 * settings.ini, and the dialogs and desktop calls that recorders catch in place of real ones. Each
 * test starts with an empty folder and empty recorders, then makes its form with makeForm. The
 * form reads its settings while it is being constructed, so a test that wants stored values has to
 * write the file first. Answers to dialogs are likewise set before the action that asks. One test
 * runs the real G'MIC tool on a small picture.
 */
#include "app/appform.h"
#include "platform/files.h"
#include "platform/inistore.h"
#include "recordingseams.h"
#include "testfiles.h"
#include "ui_appform.h"
#include "web/siteaddress.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using app::TAppForm;

namespace {

// Names and descriptions of everything below an accessible object.
void collectAccessible(QAccessibleInterface *node, QStringList &out)
{
    // Ends the recursion at a child that has no interface, and lets the caller pass the result of
    // the query unchecked.
    if (!node)
        return;
    // Names and descriptions go into one flat list, so a search finds a text whether the control
    // offers it as a caption or as a hint.
    out << node->text(QAccessible::Name) << node->text(QAccessible::Description);
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), out);
}

// Wraps the lines in the form the program writes: a UTF-8 byte order mark, the section header and
// a blank line at the end. The lines bring their own line ends, so "Scale=5\r\n" makes a file that
// ends in "Scale=5\r\n\r\n".
QByteArray settingsFile(const QByteArray &lines)
{
    return "\xEF\xBB\xBF[Settings]\r\n" + lines + "\r\n";
}

} // namespace

class TestAppForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_appFolder;
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;

    // The window takes its title and version from the executable named here; a path to no file
    // gives the title " - ". The folder and the executable are separate, so the settings land in
    // the temporary folder and not beside the built program.
    std::unique_ptr<TAppForm> makeForm(const QString &executable = QStringLiteral(TESSALOOM_EXE))
    {
        return std::make_unique<TAppForm>(
            app::AppEnvironment{m_appFolder->path(), executable, m_dialogs, m_shell});
    }
    QString settingsPath() const { return m_appFolder->filePath(QStringLiteral("settings.ini")); }
    QByteArray desktop() const { return platform::desktopFolder().toUtf8(); }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The form of the test before was a local variable there, so it is already gone when its
        // folder is deleted and the recorders are emptied.
        m_appFolder = std::make_unique<QTemporaryDir>();
        m_dialogs = {};
        m_shell = {};
    }

    void firstStart()
    {
        const auto form = makeForm();
        const Ui::TAppForm &ui = *form->form();
        QCOMPARE(form->windowTitle(), QStringLiteral("KELDARO - Tessaloom"));
        QCOMPARE(form->SettingsFolder(), m_appFolder->path() + u'/');
        // Constructing the form is enough to create the file. Only the destination and the scale
        // are written; the format and the preview stay out until the user changes them.
        QCOMPARE(readFile(settingsPath()),
                 settingsFile("Destination=" + desktop() + "\r\nScale=5\r\n"));
        QCOMPARE(ui.Edit1->text(), platform::desktopFolder());
        QCOMPARE(ui.TrackBar1->value(), 5);
        QCOMPARE(ui.SpinEdit1->value(), 5);
        QCOMPARE(ui.ComboBox1->currentText(), QStringLiteral("PNG"));
        QVERIFY(ui.RadioButton1->isChecked());
        QVERIFY(!ui.ShowPreview1->isChecked());
        QVERIFY(ui.UpdateNotifications1->isChecked());
        // The item is ticked but greyed out, so the user sees the state and cannot change it.
        QVERIFY(!ui.UpdateNotifications1->isEnabled());
        QCOMPARE(form->statusText()->text(), QStringLiteral("0 files"));
        QCOMPARE(ui.ListView1->topLevelItemCount(), 0);
        QVERIFY(ui.Image1->isHidden());
        QVERIFY(ui.MemoCMD->isHidden());
        QVERIFY(form->acceptDrops());
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(m_shell.calls.isEmpty());
    }

    void everyCommandIsInPlace()
    {
        const auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        QStringList names;
        collectAccessible(QAccessible::queryAccessibleInterface(form.get()), names);
        // Only presence is checked, in no order, so further controls do not break the test. A text
        // missing here means that a screen reader has nothing to say for that control.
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
                                      "File", "Settings"};
        for (const QString &name : expected)
            QVERIFY2(names.contains(name), qPrintable(name));

        // Turns a menu into a list with "-" for each separator, so the comparisons below fix the
        // order and the grouping as well as the texts.
        const auto texts = [&](const char *menu) {
            QStringList result;
            for (const QAction *action :
                 form->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
                result << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return result;
        };
        QCOMPARE(texts("File1"),
                 QStringList({"Clear", "-", "Add Files...", "Add Folder...", "-", "Exit"}));
        QCOMPARE(texts("Settings1"), QStringList({"Show Preview", "-", "Reset to Defaults..."}));
        QCOMPARE(texts("Help1"), QStringList({"Online Help", "-", "Update Notifications", "-",
                                              "Send Feedback...", "About..."}));
        QCOMPARE(texts("PopupMenu1"), QStringList({"Open", "Open Folder Location...", "Properties",
                                                   "-", "Delete Selected", "Delete All"}));
        const QTimer *timer = form->findChild<QTimer *>(QStringLiteral("TimerChecker"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
    }

    void restoresStoredChoices_data()
    {
        // The column "written" is the file expected after the start. Its %D stands for the desktop
        // folder, which the test fills in before comparing.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QByteArray>("written");

        // Out of range values are brought to the nearest end of 0 to 100, so 250 becomes 100 and
        // -4 becomes 0, and the corrected value is written back. A key already in the file keeps
        // its place; missing ones are added after it.
        QTest::newRow("scale above range") << QByteArray("Scale=250") << 100 << "PNG" << false
                                           << QByteArray("Scale=100\r\nDestination=%D\r\n");
        QTest::newRow("scale below range") << QByteArray("Scale=-4") << 0 << "PNG" << false
                                           << QByteArray("Scale=0\r\nDestination=%D\r\n");
        // Text that is no number falls back to the default of 5, not to an end of the range.
        QTest::newRow("scale not a number") << QByteArray("Scale=abc") << 5 << "PNG" << false
                                            << QByteArray("Scale=5\r\nDestination=%D\r\n");
        // A dollar sign marks a hexadecimal number, so $0A is read as 10 and written back in
        // decimal. Keys match in any case, and the stored spelling "scale" is kept instead of a
        // second key being added.
        QTest::newRow("scale in hex, key in lower case")
            << QByteArray("scale=$0A") << 10 << "PNG" << false
            << QByteArray("scale=10\r\nDestination=%D\r\n");
        QTest::newRow("format and preview as stored")
            << QByteArray("Format=JPG\r\nShowPreview=ON\r\nDestination=/out") << 5 << "JPG" << true
            << QByteArray("Format=JPG\r\nShowPreview=ON\r\nDestination=/out\r\nScale=5\r\n");
        // Values, unlike keys, have to match in case: "jpg" leaves the format at PNG and "on"
        // leaves the preview off. The stored text itself stays as it was, since only the
        // destination and the scale are written at the start.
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

        // Has to come before makeForm, as nothing reads the file again once the form exists.
        QVERIFY(writeFile(settingsPath(), settingsFile(stored + "\r\n")));
        const auto form = makeForm();
        const Ui::TAppForm &ui = *form->form();
        QCOMPARE(ui.TrackBar1->value(), scale);
        QCOMPARE(ui.SpinEdit1->value(), scale);
        QCOMPARE(ui.ComboBox1->currentText(), format);
        QCOMPARE(ui.ShowPreview1->isChecked(), preview);
        written.replace("%D", desktop());
        QCOMPARE(readFile(settingsPath()), settingsFile(written));
    }

    void replacesAnUndecodableFile()
    {
        // The byte FF occurs nowhere in valid UTF-8, so the file cannot be decoded. It is then
        // dropped as a whole: the readable Format=JPG is lost too, and the file becomes that of a
        // first start, without a message.
        QVERIFY(writeFile(settingsPath(), settingsFile("Format=JPG\r\nDestination=/\xFF\r\n")));
        const auto form = makeForm();
        QCOMPARE(form->form()->ComboBox1->currentText(), QStringLiteral("PNG"));
        QCOMPARE(readFile(settingsPath()),
                 settingsFile("Destination=" + desktop() + "\r\nScale=5\r\n"));
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void userChangesAreStoredAtOnce()
    {
        const auto form = makeForm();
        Ui::TAppForm &ui = *form->form();

        ui.Edit1->clear();
        // Typed key by key, as a user would, so the form gets a change for each character; the
        // file has to hold the whole text after the last one.
        QTest::keyClicks(ui.Edit1, QStringLiteral("/tmp/x"));
        QVERIFY(readFile(settingsPath()).contains("Destination=/tmp/x\r\n"));

        ui.ComboBox1->setCurrentIndex(2); // from code: stores nothing
        QVERIFY(!readFile(settingsPath()).contains("Format="));
        // QComboBox sends activated only when the user picks an entry, so the test sends it
        // itself. The file is checked once the index and the signal agree on entry 1.
        Q_EMIT ui.ComboBox1->activated(1);
        ui.ComboBox1->setCurrentIndex(1);
        Q_EMIT ui.ComboBox1->activated(1);
        QVERIFY(readFile(settingsPath()).contains("Format=JPG\r\n"));

        ui.TrackBar1->setFocus();
        // One key press moves the slider by one step, from the default 5 to 6, and the number box
        // has to follow.
        QTest::keyClick(ui.TrackBar1, Qt::Key_Right);
        QCOMPARE(ui.SpinEdit1->value(), 6);
        QVERIFY(readFile(settingsPath()).contains("Scale=6\r\n"));

        // The other direction: a value set in the number box moves the slider. Unlike the format,
        // a scale set from code is stored too.
        ui.SpinEdit1->setValue(42);
        QCOMPARE(ui.TrackBar1->value(), 42);
        QVERIFY(readFile(settingsPath()).contains("Scale=42\r\n"));

        ui.ShowPreview1->trigger();
        QVERIFY(readFile(settingsPath()).contains("ShowPreview=ON\r\n"));
        // The second trigger switches the preview off again. OFF is written out; the key is not
        // removed.
        ui.ShowPreview1->trigger();
        QVERIFY(readFile(settingsPath()).contains("ShowPreview=OFF\r\n"));
        QVERIFY(ui.Image1->isHidden());
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void aFailedSaveIsShownAndRetried()
    {
        const auto form = makeForm();
        // Something that is not a file now stands where the settings go.
        QVERIFY(QFile::remove(settingsPath()));
        // A folder of the same name makes the next save fail on any system, whatever rights the
        // user running the test has.
        QVERIFY(QDir().mkdir(settingsPath()));
        form->form()->SpinEdit1->setValue(9);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().caption, QStringLiteral("ERROR"));
        QCOMPARE(m_dialogs.messages.first().icon, platform::MessageIcon::Error);
        // Only the beginning is compared, because the code and the text after it come from the
        // system.
        QVERIFY(
            m_dialogs.messages.first().text.startsWith(QStringLiteral("System Error.  Code: ")));

        QVERIFY(QDir().rmdir(settingsPath()));
        // Any later change saves everything again. The scale of 9 that could not be stored before
        // is still held by the form and reaches the file together with the new destination.
        form->form()->Edit1->setText(QStringLiteral("/dest"));
        QCOMPARE(readFile(settingsPath()), settingsFile("Destination=/dest\r\nScale=9\r\n"));
    }

    void resetToDefaults_data()
    {
        QTest::addColumn<platform::MessageResult>("answer");
        QTest::newRow("no") << platform::MessageResult::No;
        QTest::newRow("yes") << platform::MessageResult::Yes;
    }

    void resetToDefaults()
    {
        QFETCH(platform::MessageResult, answer);
        const auto form = makeForm();
        QSignalSpy terminated(form.get(), &TAppForm::terminateRequested);
        const QByteArray before = readFile(settingsPath());
        // The recorder answers the question while trigger() is still running, so the answer has to
        // be there beforehand.
        m_dialogs.messageAnswers = {answer};
        form->form()->ResettoDefaults1->trigger();

        QCOMPARE(m_dialogs.messages.size(), 1);
        const platform::MessageRequest &asked = m_dialogs.messages.first();
        QCOMPARE(asked.text, QStringLiteral("Restart Application?"));
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.icon, platform::MessageIcon::Question);
        QCOMPARE(asked.buttons.size(), 2);
        QCOMPARE(asked.buttons[0].caption, QStringLiteral("Yes"));
        QCOMPARE(asked.buttons[1].caption, QStringLiteral("No"));
        QCOMPARE(int(asked.buttons[0].result), 6);

        // Refusing leaves no trace: the file is the same byte for byte, no program is started and
        // the form does not ask to end.
        if (answer == platform::MessageResult::No) {
            QCOMPARE(readFile(settingsPath()), before);
            QVERIFY(m_shell.calls.isEmpty());
            QCOMPARE(terminated.size(), 0);
            return;
        }
        // Accepting deletes the file, starts the program anew and asks this one to end. The new
        // process can only come up with defaults if the file stays away, so this form must not
        // save again while it is closing.
        QVERIFY(!QFile::exists(settingsPath()));
        QCOMPARE(m_shell.calls, QStringList{"startProgram " TESSALOOM_EXE});
        QCOMPARE(terminated.size(), 1);
        // Nothing more is written: the next start finds no file.
        form->form()->Edit1->setText(QStringLiteral("/late"));
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void exitEndsTheProgram()
    {
        const auto form = makeForm();
        form->show();
        QSignalSpy terminated(form.get(), &TAppForm::terminateRequested);
        form->form()->Exit1->trigger();
        QCOMPARE(terminated.size(), 1);
        QVERIFY(!form->isVisible());
    }

    void onlineHelp()
    {
        const auto form = makeForm();
        form->show();
        // A control takes the keyboard focus only in an active window, and the F1 below is sent to
        // a focused one.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QString help =
            QStringLiteral("openUrl https://%1/help/tessaloom/").arg(web::siteHost());

        // F1 from a control deep in the window, the menu item and the tool button.
        form->form()->Edit1->setFocus();
        QTest::keyClick(form->form()->Edit1, Qt::Key_F1);
        form->form()->Help2->trigger();
        QTest::mouseClick(form->form()->ToolButton6, Qt::LeftButton);
        // Each of the three ways opens the page exactly once, so one key press or click must not
        // be handled twice on its way up through the window.
        QCOMPARE(m_shell.calls, QStringList({help, help, help}));
    }

    void helpAddresses_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("address");
        // The product's name is put in lower case and its spaces become hyphens. An empty name
        // leaves an empty part in the path, hence the double slash.
        QTest::newRow("one word") << "Tessaloom"
                                  << "https://site.example/help/tessaloom/";
        QTest::newRow("several words") << "Tessa Loom Pro"
                                       << "https://site.example/help/tessa-loom-pro/";
        QTest::newRow("nameless") << ""
                                  << "https://site.example/help//";
    }

    void helpAddresses()
    {
        QFETCH(QString, product);
        QFETCH(QString, address);
        // The host is passed in, so the expected addresses do not depend on the one the program is
        // built with.
        QCOMPARE(web::helpPageAddress(product, QStringLiteral("site.example")).toString(), address);
    }

    void convertsWithTheChosenEffectAndScale()
    {
        QVERIFY(QDir(m_appFolder->path()).mkdir(QStringLiteral("gmic")));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE),
                            m_appFolder->filePath(QStringLiteral("gmic/gmic"))));
        // The space in the name shows that the path is quoted on the tool's command line.
        const QString input = m_appFolder->filePath(QStringLiteral("in put.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // Draws a slanted line so that the picture is not one flat colour. It is only 30 high, so
        // the row wraps: column 35 is set in row 5.
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, x % 30, qRgb(250, 200, 10));
        QVERIFY(picture.save(input));

        const auto form = makeForm();
        Ui::TAppForm &ui = *form->form();
        ui.RadioButton2->setChecked(true);
        ui.TrackBar1->setValue(0);
        // The name itself is taken by the input, so numbering begins at 2. That name is used up by
        // the first conversion, which is why the next one gets 3.
        const QString output = form->FindFilenameThatDoesNotExist(input);
        QCOMPARE(output, m_appFolder->filePath(QStringLiteral("in put (2).png")));
        QVERIFY(form->DosyaOlustur(input, output));
        QCOMPARE(QImage(output).size(), QSize(40, 30));
        const QStringList log = ui.MemoCMD->toPlainText().split(u'\n');
        // The log opens with the command itself. Its last parameters are left out of the
        // comparison, which stops after the comma.
        QVERIFY2(log.first().startsWith(QStringLiteral("gmic \"") + input +
                                        QStringLiteral("\" fx_quadtree 0,-39,0.5,")),
                 qPrintable(log.first()));
        QCOMPARE(log.at(1), QStringLiteral("Commencing processing..."));

        // The controls are read afresh at every call.
        ui.RadioButton1->setChecked(true);
        // With the other effect the scale is passed on as it is: 3 on the slider becomes "pixelize
        // 3". The input is the same file, so only the controls can have changed the command.
        ui.TrackBar1->setValue(3);
        QVERIFY(form->DosyaOlustur(input, form->FindFilenameThatDoesNotExist(input)));
        QVERIFY(ui.MemoCMD->toPlainText().contains(QStringLiteral("\" pixelize 3 -o \"")));
        QVERIFY(QFile::exists(m_appFolder->filePath(QStringLiteral("in put (3).png"))));
    }

    void startsWithoutVersionInformation()
    {
        const auto form = makeForm(m_appFolder->filePath(QStringLiteral("no such program")));
        QCOMPARE(form->windowTitle(), QStringLiteral(" - "));
        // A version that cannot be read shows up as this text. The start carries on all the same
        // and still writes its settings.
        QCOMPARE(form->identity().version, QStringLiteral("65535.65535"));
        QVERIFY(QFile::exists(settingsPath()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated code for the class, as that is declared in a source file and not in a header.
QTEST_MAIN(TestAppForm)
#include "tst_appform.moc"
