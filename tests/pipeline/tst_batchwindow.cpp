/*
 * Drives the main window as a user would and checks what a batch or a preview leaves on disk and
 * on screen. Each test gets a new temporary folder, a new form and a tool folder whose script
 * notes each start before it hands over to the real tool, so tests can count runs as well as look
 * at results. Dialogs and shell calls go to recording objects that the tests read afterwards. Work
 * runs inside the click or call that starts it, which is why the results are checked right after
 * it.
 */
#include "app/appform.h"
#include "recordingseams.h"
#include "testfiles.h"
#include "ui_appform.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using app::TAppForm;

namespace {

// Lists hidden files too, so a leftover whose name starts with a dot would spoil a comparison.
// Subfolders are left out, and the order is by name.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestBatchWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The recorders are declared before the form, so they are destroyed after it and outlive any
    // use the form makes of them.
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;
    std::unique_ptr<TAppForm> m_form;
    QString m_appFolder;
    QString m_runs; // each run of the tool adds a line here

    Ui::TAppForm &ui() { return *m_form->form(); }
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // A run counts as soon as the script starts, even when the tool then fails.
    int toolRuns() const { return int(readFile(m_runs).count('\n')); }
    QString status() const { return m_form->statusText()->text(); }

    // Stops the whole program on failure, because QVERIFY returns without a value and cannot be
    // used in a method that returns one.
    QString picture(const QString &relative, QSize size = {48, 36})
    {
        const QString file = path(relative);
        if (!writePicture(file, size.width(), size.height()))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    // The tool folder holds the real G'MIC behind a script that counts runs.
    void installTool(const QByteArray &body)
    {
        QDir().mkpath(m_appFolder + QStringLiteral("/gmic"));
        const QString tool = m_appFolder + QStringLiteral("/gmic/gmic");
        // The old script is removed first, so a test can swap the tool in the middle, as
        // aRunThatLeavesNothingKeepsThePicture does.
        QFile::remove(tool);
        QFile script(tool);
        // A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho run >> '" + QFile::encodeName(m_runs) + "'\n" + body);
        // Closing writes out the buffered bytes, so the script is complete before anything can run
        // it.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // exec replaces the shell, so the exit status the form sees is the tool's own, and the quoted
    // "$@" hands over arguments with blanks unbroken.
    void installRealTool() { installTool("exec '" GMIC_EXECUTABLE "' \"$@\"\n"); }

    void add(const QStringList &files)
    {
        for (const QString &file : files)
            m_form->Ekle(file);
    }
    void clickRow(int row)
    {
        // The rectangle is relative to the viewport, so the click goes there and not to the list
        // itself. The row must exist and be in view.
        widgets::ImageListWidget &list = *ui().ListView1;
        const QRect cell = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    }

private Q_SLOTS:
    // Points Qt's standard locations at a test area before the first form is made, which keeps the
    // user's own files there out of the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = {};
        m_shell = {};
        m_appFolder = path(QStringLiteral("app"));
        m_runs = path(QStringLiteral("runs.txt"));
        QDir().mkpath(m_appFolder);
        // Needs m_appFolder and m_runs, since the script is written into the one and has the path
        // of the other in its text. The tool must be in place before a test starts a batch.
        installRealTool();
        m_form = std::make_unique<TAppForm>(
            app::AppEnvironment{m_appFolder, QStringLiteral(TESSALOOM_EXE), m_dialogs, m_shell});
        m_form->resize(700, 600);
        m_form->show();
        // Row rectangles and simulated clicks are dependable only once the window is laid out and
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    // Destroys the form before the next init() resets the recorders and deletes the folder it
    // works in.
    void cleanup() { m_form.reset(); }

    // Both rows expect the same files, so a slash at the end of the typed destination must make no
    // difference.
    void convertsTheListInOrder_data()
    {
        QTest::addColumn<QString>("trailer"); // what ends the typed destination
        QTest::newRow("without separator") << "";
        QTest::newRow("with separator") << "/";
    }

    void convertsTheListInOrder()
    {
        QFETCH(QString, trailer);
        const QString first = picture(QStringLiteral("one/photo.png"));
        // Same file name as the first but another size. The first in the list keeps "photo.png",
        // the second becomes "photo (2).png", and the sizes 48 x 36 and 30 x 20 prove which is
        // which.
        const QString second = picture(QStringLiteral("two/photo.png"), {30, 20});
        const QString third = picture(QStringLiteral("two/other.png"));
        add({first, second, third});
        const QString out = path(QStringLiteral("new/out folder"));
        ui().Edit1->setText(out + trailer);

        QTest::mouseClick(ui().Button1, Qt::LeftButton);
        QCOMPARE(entries(out), QStringList({"other.png", "photo (2).png", "photo.png"}));
        QCOMPARE(QImage(out + QStringLiteral("/photo.png")).size(), QSize(48, 36));
        QCOMPARE(QImage(out + QStringLiteral("/photo (2).png")).size(), QSize(30, 20));
        QCOMPARE(toolRuns(), 3);
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(m_form->summaryText()->text(), QStringLiteral("3 converted"));
        QCOMPARE(m_shell.calls, QStringList{"beep"});
        QVERIFY(m_form->progressBar()->isHidden());
        // An override cursor left behind would keep the whole application looking busy.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void jpegAndExistingFiles()
    {
        const QString input = picture(QStringLiteral("in/photo.png"));
        const QString unreadable = path(QStringLiteral("in/broken.png"));
        QFile::copy(input, unreadable);
        // The same file is listed twice on purpose: both entries are converted, and each result
        // gets a name of its own.
        add({input, unreadable, input});
        QFile::remove(unreadable); // gone after it was listed
        const QString out = path(QStringLiteral("out"));
        QDir().mkpath(out);
        QFile mine(out + QStringLiteral("/photo.jpg"));
        // The user's file holds the first name, so the two results move on to (2) and (3). The
        // failed picture between them uses up no number.
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own file");
        mine.close();
        ui().Edit1->setText(out);
        ui().ComboBox1->setCurrentIndex(1); // JPG

        QTest::mouseClick(ui().Button1, Qt::LeftButton);
        QCOMPARE(entries(out), QStringList({"photo (2).jpg", "photo (3).jpg", "photo.jpg"}));
        QCOMPARE(readFile(out + QStringLiteral("/photo.jpg")), QByteArray("the user's own file"));
        QVERIFY(readFile(out + QStringLiteral("/photo (2).jpg")).startsWith("\xFF\xD8\xFF"));
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(m_form->summaryText()->text(), QStringLiteral("2 converted, 1 failed"));
    }

    void anEmptyList()
    {
        const QString out = path(QStringLiteral("out"));
        ui().Edit1->setText(out);
        // Stays false unless the batch lets events through while it works, because the timer can
        // fire only then.
        bool busy = false;
        // The pending events run with the busy cursor up.
        QTimer::singleShot(0, this, [&] {
            busy = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        });
        m_form->Button1Click();
        QVERIFY(busy);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(m_shell.calls, QStringList{"beep"});
        QCOMPARE(toolRuns(), 0);
        // The destination folder is made even when there is nothing to convert.
        QVERIFY(QFileInfo(out).isDir());
    }

    void stopsBeforeStarting_data()
    {
        QTest::addColumn<bool>("toolThere");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message"); // %1: the tool's path
        QTest::newRow("no tool") << false << "out"
                                 << "File not found!\r\r%1";
        QTest::newRow("empty destination") << true << ""
                                           << "Unable to create directory";
    }

    void stopsBeforeStarting()
    {
        QFETCH(bool, toolThere);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        const QString tool = m_appFolder + QStringLiteral("/gmic/gmic");
        // Only the script goes; its folder stays.
        if (!toolThere)
            QVERIFY(QFile::remove(tool));
        add({picture(QStringLiteral("in/photo.png"))});
        // An empty destination must stay empty here, since path() would turn it into the test
        // folder's own full path.
        ui().Edit1->setText(destination.isEmpty() ? QString() : path(destination));
        ui().TrackBar1->setValue(0);
        m_form->Button1Click();

        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text, message.replace(QStringLiteral("%1"), tool));
        QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(m_dialogs.messages[0].icon, platform::MessageIcon::Error);
        QCOMPARE(toolRuns(), 0);
        QCOMPARE(status(), QStringLiteral("1 file"));
        QVERIFY(m_shell.calls.isEmpty());
        // A refused batch leaves the scale of 0 alone. Only a batch that starts raises it to 1, as
        // the next test shows.
        QCOMPARE(ui().TrackBar1->value(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void rowsRemovedMeanwhileShortenTheBatch()
    {
        const QString a = picture(QStringLiteral("in/a.png"));
        const QString b = picture(QStringLiteral("in/b.png"));
        const QString c = picture(QStringLiteral("in/c.png"));
        add({a, b, c});
        const QString out = path(QStringLiteral("out"));
        ui().Edit1->setText(out);
        ui().TrackBar1->setValue(0);
        // Queued during the first image: the user deletes the last two rows.
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, this, [&] {
                // Clears the selection first, so that only rows 1 and 2, the pictures b and c, are
                // deleted.
                ui().ListView1->clearSelection();
                ui().ListView1->topLevelItem(1)->setSelected(true);
                ui().ListView1->topLevelItem(2)->setSelected(true);
                m_form->Delete1Click();
            });
        });
        m_form->Button1Click();
        // The batch must notice the shorter list while it runs; working from a copy taken at the
        // start would also give b.png and c.png.
        QCOMPARE(entries(out), QStringList{"a.png"});
        // A scale of 0 became 1 before the batch, through the track bar.
        QCOMPARE(ui().TrackBar1->value(), 1);
        QCOMPARE(ui().SpinEdit1->value(), 1);
        QVERIFY(ui().MemoCMD->toPlainText().contains(QStringLiteral(" pixelize 1 -o ")));
        // The line end belongs to the searched text, as "Scale=1" alone would also match 10 or
        // 100.
        QVERIFY(readFile(m_form->SettingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Scale=1\r\n"));
    }

    void previewFollowsTheSelection()
    {
        const QString a = picture(QStringLiteral("in/a.png"), {64, 48});
        const QString b = picture(QStringLiteral("in/b.png"), {20, 30});
        add({a, b});
        QVERIFY(ui().Image1->isHidden());

        // Off: clicks and changes start no run.
        clickRow(0);
        // Chooses the quadtree effect, as the command text further down confirms.
        ui().RadioButton2->click();
        ui().TrackBar1->setValue(7);
        QCOMPARE(toolRuns(), 0);
        QVERIFY(ui().Image1->isHidden());

        // Switching it on with a row selected previews at once.
        ui().ShowPreview1->trigger();
        QCOMPARE(toolRuns(), 1);
        QVERIFY(ui().Image1->isVisible());
        QCOMPARE(ui().Image1->image().size(), QSize(64, 48));
        QCOMPARE(status(), QString());
        QVERIFY(ui().MemoCMD->toPlainText().contains(QStringLiteral(" fx_quadtree 0,250,")));
        // A preview works through temporary files in the settings folder, and none may remain once
        // it is shown.
        const QStringList left = QDir(m_form->SettingsFolder()).entryList({"temp*"});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));

        clickRow(1);
        // The count of runs is cumulative: one from switching on, one from this click. The new
        // size proves that the picture was replaced.
        QCOMPARE(toolRuns(), 2);
        QCOMPARE(ui().Image1->image().size(), QSize(20, 30));

        // Moving the selection with the keyboard does not preview.
        ui().ListView1->setFocus();
        QTest::keyClick(ui().ListView1, Qt::Key_Up);
        QCOMPARE(toolRuns(), 2);

        // One step of the track bar: one run, one stored value.
        QTest::keyClick(ui().TrackBar1, Qt::Key_Right);
        QCOMPARE(toolRuns(), 3);
        // The track bar stood at 7, so one step gives 8, and the number field must follow it
        // without causing another run.
        QCOMPARE(ui().SpinEdit1->value(), 8);
        QVERIFY(readFile(m_form->SettingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Scale=8\r\n"));

        // Off again hides the pane and stores the choice.
        ui().ShowPreview1->trigger();
        QVERIFY(ui().Image1->isHidden());
        QVERIFY(readFile(m_form->SettingsFolder() + QStringLiteral("settings.ini"))
                    .contains("ShowPreview=OFF\r\n"));
    }

    void aRunThatLeavesNothingKeepsThePicture()
    {
        const QString a = picture(QStringLiteral("in/a.png"), {64, 48});
        add({a});
        const QString stale = m_form->SettingsFolder() + QStringLiteral("temp.png");
        QFile staleFile(stale);
        QVERIFY(staleFile.open(QIODevice::WriteOnly));
        // A file left by an earlier preview. It is not a picture, so the pane can show 64 x 48
        // only if the tool's new file was read.
        staleFile.write("stale");
        staleFile.close();

        ui().ShowPreview1->trigger();
        clickRow(0);
        QCOMPARE(ui().Image1->image().size(), QSize(64, 48));
        QVERIFY(!QFile::exists(stale));

        installTool("exit 1\n");
        ui().RadioButton2->click();
        // The failing tool was started and counted, but the pane must keep the picture of the run
        // before.
        QCOMPARE(toolRuns(), 2);
        QCOMPARE(status(), QString());
        QVERIFY(ui().Image1->isVisible());
        QCOMPARE(ui().Image1->image().size(), QSize(64, 48));

        // A listed file that has gone produces nothing, not even the text.
        QFile::remove(a);
        m_form->PreviewGoster();
        // The count stays at 2 because the missing input is noticed before the tool is started.
        QCOMPARE(toolRuns(), 2);
    }

    void destinationControls()
    {
        const QString chosen = path(QStringLiteral("chosen"));
        // One answer holding one folder, used up by the first click on Button3.
        m_dialogs.folderAnswers = {{chosen}};
        QTest::mouseClick(ui().Button3, Qt::LeftButton);
        QCOMPARE(m_dialogs.folderDialogs.size(), 1);
        QVERIFY(!m_dialogs.folderDialogs[0].multiple);
        QCOMPARE(ui().Edit1->text(), chosen);
        QCOMPARE(m_form->LastFolder(), chosen);
        QVERIFY(readFile(m_form->SettingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Destination=" + chosen.toUtf8() + "\r\n"));

        // A blank pick changes nothing; the next chooser starts at the last.
        m_form->AddMyFolder(QStringLiteral("   "));
        QCOMPARE(ui().Edit1->text(), chosen);
        // With no answer prepared the chooser returns without a folder, and the typed destination
        // must survive that.
        m_dialogs.folderAnswers = {};
        QTest::mouseClick(ui().Button3, Qt::LeftButton);
        QCOMPARE(m_dialogs.folderDialogs[1].startFolder, chosen);
        QCOMPARE(ui().Edit1->text(), chosen);
    }
};

// Creates a QApplication, which the widgets need.
QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
