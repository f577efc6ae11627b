#include "cli/commandline.h"
#include "mainwindowfixture.h"
#include "platform/filenames.h"
#include "testfiles.h"
#include "widgets/imagelistwidget.h"
#include "widgets/outputnamesdialog.h"
#include "widgets/previewpane.h"
#include "widgets/themedicon.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <unistd.h>

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// Whether the button shows the picture of `svgFile`.
bool sameIcon(const QIcon &icon, const QString &svgFile)
{
    const QIcon expected = widgets::themedIcon(svgFile, QApplication::palette());
    return !expected.isNull() && icon.pixmap(24, 24).toImage() == expected.pixmap(24, 24).toImage();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestBatchWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

    QString m_runs; // each run of the tool adds a line here

    int toolRuns() const { return int(readFile(m_runs).count('\n')); }

    // The tool folder holds the real G'MIC behind a script that counts runs.
    void installTool(const QByteArray &body)
    {
        QDir().mkpath(m_appFolder + QStringLiteral("/gmic"));
        const QString tool = m_appFolder + QStringLiteral("/gmic/gmic");
        QFile::remove(tool);
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho run >> '" + QFile::encodeName(m_runs) + "'\n" + body);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The real tool; a run waits while a file "hold-<folder>-<name>" for its
    // input lies in the test's folder, so a test can act while a given image
    // converts.
    void installRealTool()
    {
        installTool("h='" + QFile::encodeName(path(QStringLiteral("hold-"))) +
                    "'\"$(basename \"$(dirname \"$1\")\")-$(basename \"$1\")\"\n"
                    "while [ -e \"$h\" ]; do sleep 0.02; done\n"
                    "exec '" GMIC_EXECUTABLE "' \"$@\"\n");
    }
    void hold(const QString &input) { QVERIFY(writeFile(holdFile(input), "")); }
    void release(const QString &input) { QVERIFY(QFile::remove(holdFile(input))); }
    QString holdFile(const QString &input) const
    {
        const QFileInfo file(input);
        return path(QStringLiteral("hold-") + file.dir().dirName() + u'-' + file.fileName());
    }
    // Waits until the batch works on `input`.
    void waitForTurnOf(const QString &input)
    {
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Processing %1...").arg(input),
                                  ToolWait);
    }
    // The widths of the pictures stored as photo.png, photo (2).png, ...
    QList<int> widthsIn(const QString &folder)
    {
        QList<int> widths;
        for (int i = 1;; ++i) {
            const QString name =
                i == 1 ? QStringLiteral("photo.png") : QStringLiteral("photo (%1).png").arg(i);
            const QImage stored(folder + u'/' + name);
            if (stored.isNull())
                return widths;
            widths << stored.width();
        }
    }

    // Presses "Convert" and waits until the batch is over.
    void convert()
    {
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
    }
    // Converts `inputs` one at a time into `out`, and returns once the
    // tool has started on the first, which it holds (see hold()).
    void startHoldingFirst(const QStringList &inputs, const QString &out)
    {
        reopenWithParallel(1); // the held image is the only one running
        add(inputs);
        ui().destinationEdit->setText(out);
        hold(inputs.first());
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        waitForTurnOf(inputs.first());
        QTRY_COMPARE_WITH_TIMEOUT(toolRuns(), 1, ToolWait);
    }
    // A new window reading "Parallel" from settings.ini.
    void reopenWithParallel(int conversions)
    {
        closeWindow();
        QVERIFY(writeFile(m_appFolder + QStringLiteral("/settings.ini"),
                          "[Settings]\r\nParallel=" + QByteArray::number(conversions) + "\r\n"));
        openWindow();
    }

    // Opens "Output Names..." and gives its dialog, shown.
    widgets::OutputNamesDialog *openOutputNames()
    {
        ui().actionOutputNames->trigger();
        auto *dialog = m_form->findChild<widgets::OutputNamesDialog *>();
        if (!dialog || !dialog->isVisible())
            qFatal("Output Names... shows no dialog");
        return dialog;
    }
    // Presses one of the dialog's buttons; the dialog goes.
    void closeOutputNames(widgets::OutputNamesDialog *dialog,
                          QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(control<QDialogButtonBox>(dialog, "buttonBox")->button(which),
                          Qt::LeftButton);
        QTRY_VERIFY(!m_form->findChild<widgets::OutputNamesDialog *>());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        setUpFolder();
        m_runs = path(QStringLiteral("runs.txt"));
        installRealTool();
        openWindow();
    }

    void cleanup()
    {
        closeWindow();
        QVERIFY(!QApplication::overrideCursor());
    }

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
        const QString second = picture(QStringLiteral("two/photo.png"), {30, 20});
        const QString third = picture(QStringLiteral("two/other.png"));
        add({first, second, third});
        const QString out = path(QStringLiteral("new/out folder"));
        ui().destinationEdit->setText(out + trailer);

        convert();
        QCOMPARE(entries(out), QStringList({"other.png", "photo (2).png", "photo.png"}));
        QCOMPARE(QImage(out + QStringLiteral("/photo.png")).size(), QSize(48, 36));
        QCOMPARE(QImage(out + QStringLiteral("/photo (2).png")).size(), QSize(30, 20));
        QCOMPARE(toolRuns(), 3);
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("3 converted"));
        QCOMPARE(m_shell.calls, QStringList{"beep"});
        QVERIFY(ui().batchProgress->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // A picture whose name is not UTF-8 (as old archives leave them) is
    // listed by "Add Folder" and from the command line, converted by the
    // real tool under the name shown, and named so when it fails.
    void namesThatAreNotUtf8()
    {
        const QString plain = picture(QStringLiteral("old/a.png"), {30, 20});
        const QByteArray native = QFile::encodeName(path(QStringLiteral("old"))) + "/caf\xE9.png";
        const auto cleanUp = qScopeGuard([&] { ::unlink(native.constData()); });
        QCOMPARE(::rename(QFile::encodeName(picture(QStringLiteral("b.png"))).constData(),
                          native.constData()),
                 0);
        m_dialogs.folderAnswers = {{path(QStringLiteral("old"))}};
        QTest::mouseClick(ui().addFolderButton, Qt::LeftButton);
        QTRY_COMPARE(ui().imageList->rowCount(), 2);
        m_form->addPaths(cli::commandLinePaths(cli::nativeArguments(
            2, std::array<const char *, 2>{"tessaloom", native.constData()}.data())));
        QTRY_COMPARE(ui().imageList->rowCount(), 3);
        QVERIFY(m_dialogs.messages.isEmpty());
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);

        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("3 converted"));
        // The results keep the byte in their names; Qt lists and opens
        // them through their decoded names.
        const QByteArray results = QFile::encodeName(out);
        const auto removeResults = qScopeGuard([&] {
            for (const char *name : {"/caf\xE9.png", "/caf\xE9 (2).png"})
                ::unlink((results + name).constData());
        });
        QCOMPARE(entries(out), QStringList({"a.png"}));
        QCOMPARE(QImage(out + QStringLiteral("/a.png")).size(), QSize(30, 20));
        for (const char *name : {"/caf\xE9.png", "/caf\xE9 (2).png"}) {
            const QString result = platform::decodeNativePath(results + name);
            QCOMPARE(QImage(platform::openablePath(result)).size(), QSize(48, 36));
        }
        QVERIFY(QFile::exists(plain));

        // Gone once listed, it fails; the results view names it as the list
        // does, never by the link it was opened through.
        QCOMPARE(::unlink(native.constData()), 0);
        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("1 converted, 2 failed"));
        const auto *failures = control<QTreeWidget>(m_form.get(), "failureList");
        QCOMPARE(failures->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(failures->topLevelItem(i)->text(0), QStringLiteral("caf\\xE9.png"));
            QCOMPARE(failures->topLevelItem(i)->toolTip(0),
                     path(QStringLiteral("old")) + QStringLiteral("/caf\\xE9.png"));
        }
    }

    void jpegAndExistingFiles()
    {
        const QString input = picture(QStringLiteral("in/photo.png"));
        const QString unreadable = path(QStringLiteral("in/broken.png"));
        QFile::copy(input, unreadable);
        add({input, unreadable, input});
        QFile::remove(unreadable); // gone after it was listed
        const QString out = path(QStringLiteral("out"));
        QDir().mkpath(out);
        QFile mine(out + QStringLiteral("/photo.jpg"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own file");
        mine.close();
        ui().destinationEdit->setText(out);
        ui().formatCombo->setCurrentIndex(1); // JPG

        convert();
        QCOMPARE(entries(out), QStringList({"photo (2).jpg", "photo (3).jpg", "photo.jpg"}));
        QCOMPARE(readFile(out + QStringLiteral("/photo.jpg")), QByteArray("the user's own file"));
        QVERIFY(readFile(out + QStringLiteral("/photo (2).jpg")).startsWith("\xFF\xD8\xFF"));
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted, 1 failed"));
    }

    // "Output Names..." takes only a pattern that can name results, showing
    // why not or the name it gives the current picture; what it chooses is
    // stored only when changed, and names the next batch's results. A
    // picture whose name is taken is skipped when so chosen: listed with
    // its reason, counted apart, its row not marked failed; else numbered.
    void outputNames()
    {
        const QString settings = m_appFolder + QStringLiteral("/settings.ini");
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString mine = out + QStringLiteral("/other-simple.png");
        QVERIFY(writeFile(mine, "the user's own file"));
        add({picture(QStringLiteral("in/beach.png")), picture(QStringLiteral("in/other.png"))});
        ui().destinationEdit->setText(out);
        clickRow(0);
        const QByteArray untouched = readFile(settings);

        // Accepted or cancelled unchanged, and cancelled after changes,
        // nothing is stored.
        for (const bool accept : {true, false}) {
            auto *dialog = openOutputNames();
            QCOMPARE(control<QLineEdit>(dialog, "patternEdit")->text(), QStringLiteral("{name}"));
            QVERIFY(control<QRadioButton>(dialog, "addNumberButton")->isChecked());
            QCOMPARE(control<QLabel>(dialog, "exampleLabel")->text(),
                     QStringLiteral("Example: beach.png"));
            if (!accept) {
                control<QLineEdit>(dialog, "patternEdit")->setText(QStringLiteral("{n}"));
                control<QRadioButton>(dialog, "skipButton")->setChecked(true);
            }
            closeOutputNames(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            QCOMPARE(readFile(settings), untouched);
        }

        auto *dialog = openOutputNames();
        auto *edit = control<QLineEdit>(dialog, "patternEdit");
        const QLabel *example = control<QLabel>(dialog, "exampleLabel");
        QPushButton *ok =
            control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
        edit->setText(QStringLiteral("../{name}"));
        QVERIFY(!ok->isEnabled());
        QCOMPARE(example->text(), QStringLiteral("Cannot be used: a name cannot hold / or \\: "
                                                 "results stay in the destination folder"));
        // Enter in the field neither.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        edit->setText(QStringLiteral("{name}-{effect}"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(example->text(), QStringLiteral("Example: beach-simple.png"));
        control<QRadioButton>(dialog, "skipButton")->setChecked(true);
        closeOutputNames(dialog, QDialogButtonBox::Ok);
        QVERIFY(readFile(settings).contains("\r\nNamePattern={name}-{effect}\r\n"));
        QVERIFY(readFile(settings).contains("\r\nTakenNames=SKIP\r\n"));

        convert();
        QCOMPARE(entries(out), QStringList({"beach-simple.png", "other-simple.png"}));
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("1 converted, 1 skipped"));
        QCOMPARE(control<QLabel>(m_form.get(), "countsLabel")->text(),
                 QStringLiteral("1 converted, 1 skipped"));
        const auto *listed = control<QTreeWidget>(m_form.get(), "failureList");
        QCOMPARE(listed->topLevelItemCount(), 1);
        QCOMPARE(listed->topLevelItem(0)->text(0), QStringLiteral("other.png"));
        QCOMPARE(listed->topLevelItem(0)->text(1),
                 QStringLiteral("skipped: the destination already holds other-simple.png"));
        QCOMPARE(ui().imageList->failure(1), QString());

        // Numbered again, the results of that batch take numbers too.
        dialog = openOutputNames();
        QCOMPARE(control<QLineEdit>(dialog, "patternEdit")->text(),
                 QStringLiteral("{name}-{effect}"));
        QVERIFY(control<QRadioButton>(dialog, "skipButton")->isChecked());
        control<QRadioButton>(dialog, "addNumberButton")->setChecked(true);
        closeOutputNames(dialog, QDialogButtonBox::Ok);
        QVERIFY(readFile(settings).contains("\r\nTakenNames=NUMBER\r\n"));
        convert();
        QCOMPARE(entries(out), QStringList({"beach-simple (2).png", "beach-simple.png",
                                            "other-simple (2).png", "other-simple.png"}));
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted"));
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // A pattern the window would not take, written into settings.ini by
    // hand, is said once when Convert is pressed, and nothing starts; the
    // dialog shows it with the reason until it is put right.
    void aStoredPatternThatCannotNameResults()
    {
        closeWindow();
        QVERIFY(writeFile(m_appFolder + QStringLiteral("/settings.ini"),
                          "[Settings]\r\nNamePattern=/tmp/{name}\r\n"));
        openWindow();
        add({picture(QStringLiteral("in/photo.png"))});
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text,
                 QStringLiteral("The name pattern \"/tmp/{name}\" cannot name results: a name "
                                "cannot hold / or \\: results stay in the destination folder"));
        QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(toolRuns(), 0);
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Convert"));

        auto *dialog = openOutputNames();
        QVERIFY(control<QLabel>(dialog, "exampleLabel")->text().startsWith("Cannot be used: "));
        control<QLineEdit>(dialog, "patternEdit")->setText(QStringLiteral("{name}"));
        closeOutputNames(dialog, QDialogButtonBox::Ok);
        convert();
        QCOMPARE(entries(out), QStringList{"photo.png"});
        QCOMPARE(m_dialogs.messages.size(), 1);
    }

    // Off unless the user turns it on (and nothing is stored until then);
    // on, the results keep the dates, camera and copyright, never the place.
    void cameraInformationOnRequest()
    {
        QVERIFY(!ui().actionKeepCameraInformation->isChecked());
        const QString photo = path(QStringLiteral("in/photo.jpg"));
        QDir().mkpath(path(QStringLiteral("in")));
        QVERIFY(photoLike(48, 36).save(photo, "jpeg"));
        QProcess exiv2;
        exiv2.start(QStringLiteral("exiv2"),
                    {QStringLiteral("-Mset Exif.Image.Model Model 7"),
                     QStringLiteral("-Mset Exif.GPSInfo.GPSLatitude 4/1 15/1 33/1"), photo});
        QVERIFY(exiv2.waitForFinished(60000) && exiv2.exitCode() == 0);
        const auto entriesOf = [&exiv2](const QString &file) {
            exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-PEkv"), file});
            return exiv2.waitForFinished(60000) ? exiv2.readAllStandardOutput().simplified()
                                                : QByteArray();
        };
        add({photo});
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        const QString settings = m_appFolder + QStringLiteral("/settings.ini");

        convert();
        QVERIFY(!readFile(settings).contains("KeepMetadata"));
        QVERIFY(!entriesOf(out + QStringLiteral("/photo.png")).contains("Model"));

        ui().actionKeepCameraInformation->trigger();
        QVERIFY(readFile(settings).contains("KeepMetadata=ON"));
        convert();
        const QByteArray kept = entriesOf(out + QStringLiteral("/photo (2).png"));
        QVERIFY2(kept.contains("Exif.Image.Model Model 7"), kept.constData());
        QVERIFY(!kept.contains("GPS"));

        closeWindow();
        openWindow();
        QVERIFY(ui().actionKeepCameraInformation->isChecked());
    }

    // After a batch with a failure: the failed picture alone converts again,
    // the converted rows leave the list, and Ctrl+Z brings them back.
    void followUpsOfABatch()
    {
        QVERIFY(!ui().actionConvertFailedAgain->isEnabled());
        QVERIFY(!ui().actionRemoveConverted->isEnabled());
        const QString first = picture(QStringLiteral("in/first.png"));
        const QString broken = picture(QStringLiteral("in/broken.png"));
        const QString last = picture(QStringLiteral("in/last.png"));
        add({first, broken, last});
        QVERIFY(writeFile(broken, "no longer a picture"));
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted, 1 failed"));
        QCOMPARE(entries(out), QStringList({"first.png", "last.png"}));
        QVERIFY(ui().actionConvertFailedAgain->isEnabled());
        QVERIFY(ui().actionRemoveConverted->isEnabled());

        // Mended, and converted again: only that one runs.
        QVERIFY(picture(QStringLiteral("in/broken.png")) == broken);
        const int runs = toolRuns();
        ui().actionConvertFailedAgain->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(toolRuns(), runs + 1);
        QCOMPARE(ui().summaryText->text(), QStringLiteral("1 converted"));
        QCOMPARE(entries(out), QStringList({"broken.png", "first.png", "last.png"}));
        QVERIFY(!ui().actionConvertFailedAgain->isEnabled());

        // Every row was converted at last: all leave, and come back.
        ui().actionRemoveConverted->trigger();
        QCOMPARE(ui().imageList->rowCount(), 0);
        QVERIFY(!ui().actionRemoveConverted->isEnabled());
        QVERIFY(ui().actionUndo->isEnabled());
        QTest::keyClick(m_form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui().imageList->paths(), QStringList({first, broken, last}));
        QCOMPARE(status(), QStringLiteral("3 files"));
        QVERIFY(!ui().actionUndo->isEnabled());
    }

    // A folder with its sub-folders: every picture of the tree is listed,
    // and its result goes into the same folder below the destination; with
    // the structure not kept, all go into the destination as from Add
    // Folder, which still reads one level.
    void aFolderWithItsSubfolders_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("kept") << "tree" << true
                              << QStringList{"a.png", "one/b.png", "one/two/c.png"};
        QTest::newRow("not kept") << "tree" << false << QStringList{"a.png", "b.png", "c.png"};
        QTest::newRow("one level") << "folder" << true << QStringList{"a.png"};
    }

    void aFolderWithItsSubfolders()
    {
        QFETCH(QString, action);
        QFETCH(bool, keep);
        QFETCH(QStringList, results);
        QVERIFY(ui().actionKeepFolderStructure->isChecked());
        const QString tree = path(QStringLiteral("tree"));
        for (const char *name : {"a.png", "one/b.png", "one/two/c.png"})
            picture(QStringLiteral("tree/") + QString::fromLatin1(name));
        if (!keep)
            ui().actionKeepFolderStructure->trigger();
        m_dialogs.folderAnswers = {{tree}};
        (action == QStringLiteral("tree") ? ui().actionAddFolderTree : ui().actionAddFolder)
            ->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ui().imageList->rowCount(), int(results.size()), ToolWait);
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        convert();
        QStringList stored;
        QDirIterator found(out, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            stored << found.next().mid(out.size() + 1);
        stored.sort();
        QCOMPARE(stored, results);
        QCOMPARE(readFile(m_appFolder + QStringLiteral("/settings.ini")).contains("KeepStructure"),
                 !keep);
    }

    void anEmptyList()
    {
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        // The pending events run with the busy cursor up.
        QVERIFY(QApplication::overrideCursor() &&
                QApplication::overrideCursor()->shape() == Qt::BusyCursor);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), ToolWait);
        QCOMPARE(status(), QStringLiteral("Completed"));
        QCOMPARE(m_shell.calls, QStringList{"beep"});
        QCOMPARE(toolRuns(), 0);
        QVERIFY(QFileInfo(out).isDir());
    }

    // What would keep every picture from being stored is said once, before
    // anything starts; once it is put right, the same press converts.
    void stopsBeforeStarting_data()
    {
        QTest::addColumn<bool>("toolThere");
        QTest::addColumn<QString>("destination"); // %D: the test's folder
        QTest::addColumn<QString>("tempFolder");  // TMPDIR; none: the test's own
        QTest::addColumn<QString>("message");     // how the box's text begins; %1: the tool
        const auto row = [](const char *name, bool toolThere, const char *destination,
                            const char *tempFolder, const char *message) {
            QTest::newRow(name) << toolThere << QString::fromUtf8(destination)
                                << QString::fromUtf8(tempFolder) << QString::fromUtf8(message);
        };
        row("no tool", false, "%D/out", "", "File not found!\n\n%1");
        row("empty destination", true, "", "", "Unable to create directory");
        // A stray key stroke left it; it never means a folder in home.
        row("relative destination", true, "c", "",
            "The destination folder \"c\" is not a full path: start it with / (or with ~/ for "
            "your home folder)");
        row("destination that cannot be made", true, "/proc/nope", "",
            "Cannot create the destination folder /proc/nope: ");
        row("destination that cannot be written", true, "/proc", "",
            "Cannot write into the destination folder /proc: ");
        row("destination is a file", true, "%D/in/photo.png", "",
            "Cannot create the destination folder %D/in/photo.png: %D/in/photo.png is a file");
        row("a file above the destination", true, "%D/in/photo.png/out", "",
            "Cannot create the destination folder %D/in/photo.png/out: %D/in/photo.png is a file");
        row("private folder that cannot be made", true, "%D/out", "/proc",
            "Cannot create a private folder for the tool in /proc: ");
    }

    void stopsBeforeStarting()
    {
        QFETCH(bool, toolThere);
        QFETCH(QString, destination);
        QFETCH(QString, tempFolder);
        QFETCH(QString, message);
        const QString home = path(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldTemp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemp);
        });
        qputenv("HOME", QFile::encodeName(home));
        qputenv("TMPDIR",
                QFile::encodeName(tempFolder.isEmpty() ? path(QStringLiteral("tmp")) : tempFolder));
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        const QString tool = m_appFolder + QStringLiteral("/gmic/gmic");
        if (!toolThere)
            QVERIFY(QFile::remove(tool));
        const QString input = picture(QStringLiteral("in/photo.png"));
        add({input});
        ui().imageList->markFailed(0, QStringLiteral("failed before"));
        destination.replace(QStringLiteral("%D"), m_dir->path());
        ui().destinationEdit->setText(destination);
        ui().scaleSlider->setValue(0);
        const QStringList before = entries(path(QStringLiteral("in")));
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);

        QCOMPARE(m_dialogs.messages.size(), 1);
        message.replace(QStringLiteral("%1"), tool).replace(QStringLiteral("%D"), m_dir->path());
        QVERIFY2(m_dialogs.messages[0].text.startsWith(message),
                 qPrintable(m_dialogs.messages[0].text));
        QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral("ERROR"));
        QCOMPARE(m_dialogs.messages[0].icon, desktop::MessageIcon::Error);
        // Nothing started: no run, no folder or file made, the list as it
        // was, the controls untouched.
        QCOMPARE(toolRuns(), 0);
        QCOMPARE(entries(path(QStringLiteral("in"))), before);
        QVERIFY(QDir(home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
        QCOMPARE(status(), QStringLiteral("1 file"));
        QCOMPARE(ui().imageList->rowCount(), 1);
        QCOMPARE(ui().imageList->failure(0), QStringLiteral("failed before"));
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Convert"));
        QVERIFY(m_shell.calls.isEmpty());
        QCOMPARE(ui().scaleSlider->value(), 0);
        QVERIFY(!QApplication::overrideCursor());

        // Put right, the next press converts: a folder made where it was
        // missing, the private folder tried again.
        installRealTool();
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        convert();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(ui().summaryText->text(), QStringLiteral("1 converted"));
        QCOMPARE(entries(path(QStringLiteral("out"))), QStringList{"photo.png"});
        QCOMPARE(ui().imageList->failure(0), QString());
    }

    void rowsRemovedMeanwhileShortenTheBatch()
    {
        const QString a = picture(QStringLiteral("in/a.png"));
        const QString b = picture(QStringLiteral("in/b.png"));
        const QString c = picture(QStringLiteral("in/c.png"));
        add({a, b, c});
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        ui().scaleSlider->setValue(0);
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        // During the first image the user deletes the last two rows.
        ui().imageList->clearSelection();
        ui().imageList->setRowSelected(1, true);
        ui().imageList->setRowSelected(2, true);
        ui().actionDeleteSelected->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(entries(out), QStringList{"a.png"});
        // A scale of 0 became 1 before the batch, through the track bar.
        QCOMPARE(ui().scaleSlider->value(), 1);
        QCOMPARE(ui().scaleSpin->value(), 1);
        QVERIFY(ui().commandLog->toPlainText().contains(QStringLiteral(" pixelize 1 -o ")));
        QVERIFY(readFile(m_form->settingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Scale=1\r\n"));
    }

    void previewFollowsTheSelection()
    {
        const QString a = picture(QStringLiteral("in/a.png"), {64, 48});
        const QString b = picture(QStringLiteral("in/b.png"), {20, 30});
        add({a, b});
        QVERIFY(ui().previewPane->isHidden());

        // Off: clicks and changes start no run.
        clickRow(0);
        ui().quadtreeEffect->click();
        ui().scaleSlider->setValue(7);
        QCOMPARE(toolRuns(), 0);
        QVERIFY(ui().previewPane->isHidden());

        // Switching it on with a row selected previews at once.
        ui().actionShowPreview->trigger();
        QVERIFY(ui().previewPane->isVisible());
        QCOMPARE(status(), QStringLiteral("Generating Preview Image..."));
        QTRY_COMPARE_WITH_TIMEOUT(ui().previewPane->image().size(), QSize(64, 48), ToolWait);
        QCOMPARE(toolRuns(), 1);
        QCOMPARE(status(), QString());
        QVERIFY(ui().commandLog->toPlainText().contains(QStringLiteral(" fx_quadtree 0,250,")));
        const QStringList left = QDir(m_form->settingsFolder()).entryList({"temp*"});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));

        clickRow(1);
        QTRY_COMPARE_WITH_TIMEOUT(ui().previewPane->image().size(), QSize(20, 30), ToolWait);
        QCOMPARE(toolRuns(), 2);

        // Moving the selection with the keyboard previews as a click does.
        ui().imageList->setFocus();
        QTest::keyClick(ui().imageList, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(ui().previewPane->image().size(), QSize(64, 48), ToolWait);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString(), ToolWait);
        QCOMPARE(toolRuns(), 3);

        // One step of the track bar: one run, one stored value.
        QTest::keyClick(ui().scaleSlider, Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString(), ToolWait);
        QCOMPARE(toolRuns(), 4);
        QCOMPARE(ui().scaleSpin->value(), 8);
        QVERIFY(readFile(m_form->settingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Scale=8\r\n"));

        // Off again hides the pane and stores the choice.
        ui().actionShowPreview->trigger();
        QVERIFY(ui().previewPane->isHidden());
        QVERIFY(readFile(m_form->settingsFolder() + QStringLiteral("settings.ini"))
                    .contains("ShowPreview=OFF\r\n"));
    }

    void aRunThatLeavesNothingKeepsThePicture()
    {
        const QString a = picture(QStringLiteral("in/a.png"), {64, 48});
        add({a});
        // The preview never touches a file of the user's beside the program.
        const QString mine = m_form->settingsFolder() + QStringLiteral("temp.png");
        QVERIFY(writeFile(mine, "the user's own file"));

        ui().actionShowPreview->trigger();
        clickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(ui().previewPane->image().size(), QSize(64, 48), ToolWait);
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));

        installTool("echo 'cannot do this' >&2; exit 1\n");
        ui().quadtreeEffect->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("No preview: cannot do this"), ToolWait);
        QCOMPARE(toolRuns(), 2);
        QVERIFY(ui().previewPane->isVisible());
        QCOMPARE(ui().previewPane->image().size(), QSize(64, 48));

        // A listed file that has gone produces nothing, not even the text.
        QFile::remove(a);
        ui().statusText->clear();
        clickRow(0);
        QCOMPARE(status(), QString());
        QCOMPARE(toolRuns(), 2);
    }

    void aPreviewThatShowsNothingLeavesNoEmptyPane()
    {
        add({picture(QStringLiteral("in/a.png"), {64, 48})});
        ui().actionShowPreview->trigger();

        // A first preview that fails.
        installTool("echo 'cannot do this' >&2; exit 1\n");
        clickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("No preview: cannot do this"), ToolWait);
        QVERIFY(ui().previewPane->isHidden());
    }

    void destinationControls()
    {
        const QString chosen = path(QStringLiteral("chosen"));
        m_dialogs.folderAnswers = {{chosen}};
        QTest::mouseClick(ui().chooseDestinationButton, Qt::LeftButton);
        QCOMPARE(m_dialogs.folderDialogs.size(), 1);
        QVERIFY(!m_dialogs.folderDialogs[0].multiple);
        QCOMPARE(ui().destinationEdit->text(), chosen);
        QVERIFY(readFile(m_form->settingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Destination=" + chosen.toUtf8() + "\r\n"));

        // A blank pick changes nothing; the next chooser starts at the last.
        QTest::mouseClick(ui().chooseDestinationButton, Qt::LeftButton);
        QCOMPARE(m_dialogs.folderDialogs[1].startFolder, chosen);
        m_dialogs.folderAnswers = {{QStringLiteral("   ")}};
        QTest::mouseClick(ui().chooseDestinationButton, Qt::LeftButton);
        QCOMPARE(ui().destinationEdit->text(), chosen);
    }

    // Names are given in list order as one after the other gives them,
    // whichever run ends first: the first picture is the largest, so the
    // later ones finish before it.
    void clashingNamesRunningAtOnce_data()
    {
        QTest::addColumn<int>("parallel");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("existing"); // already in the destination
        QTest::addColumn<QStringList>("outputs");  // one per input, in list order

        const QStringList three = {"a/photo.png", "b/photo.png", "c/photo.png"};
        const QStringList threeOut = {"photo.png", "photo (2).png", "photo (3).png"};
        QTest::newRow("one after the other") << 1 << three << QStringList() << threeOut;
        QTest::newRow("two at once") << 2 << three << QStringList() << threeOut;
        QTest::newRow("three at once") << 3 << three << QStringList() << threeOut;
        QTest::newRow("far more than the cores") << 1000 << three << QStringList() << threeOut;
        QTest::newRow("names taken before")
            << 3 << three << QStringList({"photo.png", "photo (3).png"})
            << QStringList({"photo (2).png", "photo (4).png", "photo (5).png"});
        QTest::newRow("mixed names") << 3
                                     << QStringList({"a/photo.png", "b/other.png", "b/photo.png",
                                                     "c/other.png", "c/photo (2).png"})
                                     << QStringList()
                                     << QStringList({"photo.png", "other.png", "photo (2).png",
                                                     "other (2).png", "photo (2) (2).png"});
    }

    void clashingNamesRunningAtOnce()
    {
        QFETCH(int, parallel);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, outputs);
        reopenWithParallel(parallel);
        // Each run notes its start and its end, to show that runs overlap.
        const QString events = path(QStringLiteral("events.txt"));
        installTool("echo start >> '" + QFile::encodeName(events) +
                    "'\n'" GMIC_EXECUTABLE "' \"$@\"\nstatus=$?\necho end >> '" +
                    QFile::encodeName(events) + "'\nexit $status\n");
        QStringList files;
        for (qsizetype i = 0; i < inputs.size(); ++i)
            files << picture(inputs[i], i == 0 ? QSize(1600, 1200) : QSize(40 + int(i), 30));
        add(files);
        const QString out = path(QStringLiteral("out"));
        QDir().mkpath(out);
        for (const QString &name : existing)
            QVERIFY(writeFile(out + QLatin1Char('/') + name, "the user's own file"));
        ui().destinationEdit->setText(out);

        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("%1 converted").arg(inputs.size()));
        QStringList all = existing + outputs;
        all.sort();
        QCOMPARE(entries(out), all);
        for (qsizetype i = 1; i < outputs.size(); ++i)
            QCOMPARE(QImage(out + QLatin1Char('/') + outputs[i]).width(), 40 + int(i));
        QCOMPARE(QImage(out + QLatin1Char('/') + outputs[0]).width(), 1600);
        for (const QString &name : existing)
            QCOMPARE(readFile(out + QLatin1Char('/') + name), QByteArray("the user's own file"));
        // With room for several, a second run started before the first
        // ended; never more ran at once than the setting and the cores allow.
        const QByteArray order = readFile(events);
        const int cores = std::max(1, QThread::idealThreadCount());
        QCOMPARE(order.startsWith("start\nstart\n"), parallel > 1 && cores > 1);
        int running = 0;
        int most = 0;
        for (const QByteArray &event : order.split('\n')) {
            running += event == "start" ? 1 : event == "end" ? -1 : 0;
            most = std::max(most, running);
        }
        QVERIFY2(most <= std::min(parallel, cores), order.constData());
    }

    // Stop ends every running tool; the destination holds only whole files
    // and nothing of the runs stays in the private folder.
    void stopWithSeveralRunning()
    {
        reopenWithParallel(3);
        const int atOnce = std::min(3, std::max(1, QThread::idealThreadCount()));
        QStringList files;
        for (int i = 0; i < 6; ++i)
            files << picture(QStringLiteral("in/photo%1.png").arg(i), {2400, 1800});
        add(files);
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        ui().quadtreeEffect->click();
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toolRuns() >= atOnce, ToolWait);
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Stop"));
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);

        QCOMPARE(status(), QStringLiteral("Stopped"));
        QVERIFY(ui().summaryText->text().endsWith(QStringLiteral(", stopped")));
        QVERIFY(toolRuns() < 6);
        for (const QString &name : entries(out)) {
            const QByteArray bytes = readFile(out + QLatin1Char('/') + name);
            QVERIFY2(bytes.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)), qPrintable(name));
        }
        // The log names the private folder the runs wrote in.
        const QRegularExpressionMatch written =
            QRegularExpression(QStringLiteral("\"([^\"]*)/kelpixel[^/\"]*\"$"),
                               QRegularExpression::MultilineOption)
                .match(ui().commandLog->toPlainText());
        QVERIFY(written.hasMatch());
        QStringList left = entries(written.captured(1));
        left.removeOne(QStringLiteral("owner")); // marks the folder as this process's
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
    }

    void editsDuringABatch_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<int>>("first");  // widths stored in the first destination
        QTest::addColumn<QList<int>>("second"); // and in one typed during the batch
        using L = QList<int>;
        // Rows a, b, c, d are 10, 20, 30 and 40 pixels wide, all named
        // photo.png; the edit comes while b converts.
        QTest::newRow("remove the current row") << "remove 1" << L{10, 20, 30, 40} << L{};
        QTest::newRow("remove a row above") << "remove 0" << L{10, 20, 30, 40} << L{};
        QTest::newRow("remove a row below") << "remove 2" << L{10, 20, 40} << L{};
        QTest::newRow("remove all rows") << "clear" << L{10, 20} << L{};
        QTest::newRow("move the last row to the top") << "top 3" << L{10, 20, 40, 30} << L{};
        QTest::newRow("move the current row down") << "down 1" << L{10, 20, 30, 40} << L{};
        QTest::newRow("add a row") << "add" << L{10, 20, 30, 40, 50} << L{};
        QTest::newRow("type a new destination") << "destination" << L{10, 20} << L{30, 40};
        // Not a folder yet: the rest go where they went, none into home.
        QTest::newRow("type a relative destination") << "relative" << L{10, 20, 30, 40} << L{};
    }

    void editsDuringABatch()
    {
        QFETCH(QString, edit);
        const QString home = path(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(home));
        reopenWithParallel(1); // the held image is the only one running
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QStringList inputs;
        for (int i = 0; i < 4; ++i)
            inputs << picture(QStringLiteral("in%1/photo.png").arg(i), {10 * (i + 1), 8});
        add(inputs);
        const QString out = path(QStringLiteral("out"));
        const QString later = path(QStringLiteral("later/made meanwhile"));
        ui().destinationEdit->setText(out);
        hold(inputs[1]);
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        waitForTurnOf(inputs[1]);

        widgets::ImageListWidget &list = *ui().imageList;
        const QStringList words = edit.split(u' ');
        const int row = words.size() > 1 ? words[1].toInt() : -1;
        if (row >= 0) {
            list.clearSelection();
            list.setRowSelected(row, true);
        }
        if (words[0] == QStringLiteral("remove"))
            ui().actionDeleteSelected->trigger();
        else if (words[0] == QStringLiteral("clear"))
            ui().actionClear->trigger();
        else if (words[0] == QStringLiteral("top"))
            QTest::mouseClick(ui().moveToTopButton, Qt::LeftButton);
        else if (words[0] == QStringLiteral("down"))
            QTest::mouseClick(ui().moveDownButton, Qt::LeftButton);
        else if (words[0] == QStringLiteral("add"))
            add({picture(QStringLiteral("in4/photo.png"), {50, 8})});
        else if (words[0] == QStringLiteral("relative"))
            ui().destinationEdit->setText(QStringLiteral("c"));
        else
            ui().destinationEdit->setText(later);
        release(inputs[1]);
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);

        QCOMPARE(widthsIn(out), first);
        QCOMPARE(widthsIn(later), second);
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/c")));
        QCOMPARE(ui().summaryText->text(),
                 QStringLiteral("%1 converted").arg(first.size() + second.size()));
    }

    void stopEndsTheBatchAndLeavesWholeFiles_data()
    {
        QTest::addColumn<bool>("byKey"); // Escape, or the button that reads "Stop"
        QTest::newRow("button") << false;
        QTest::newRow("Escape") << true;
    }

    void stopEndsTheBatchAndLeavesWholeFiles()
    {
        QFETCH(bool, byKey);
        reopenWithParallel(1); // the held image is the only one running
        const QString a = picture(QStringLiteral("in/a.png"));
        const QString b = picture(QStringLiteral("in/b.png"));
        const QString c = picture(QStringLiteral("in/c.png"));
        add({a, b, c});
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        hold(b);
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        waitForTurnOf(b);
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Stop"));
        QCOMPARE(ui().convertButton->accessibleName(), QStringLiteral("Stop"));
        QVERIFY(sameIcon(ui().convertButton->icon(), QStringLiteral(":/icons/stop.svg")));
        // Another press while it runs must not start a second batch.
        if (byKey)
            QTest::keyClick(m_form.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(entries(out), QStringList{"a.png"});
        QVERIFY(readFile(out + QStringLiteral("/a.png")).endsWith("IEND\xae\x42\x60\x82"));
        QCOMPARE(status(), QStringLiteral("Stopped"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("1 converted, stopped"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(sameIcon(ui().convertButton->icon(), QStringLiteral(":/icons/convert.svg")));

        // The next batch runs normally.
        release(b);
        convert();
        QCOMPARE(entries(out), QStringList({"a (2).png", "a.png", "b.png", "c.png"}));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("3 converted"));
    }

    void closingEndsTheBatch()
    {
        const QString a = picture(QStringLiteral("in/a.png"));
        const QString out = path(QStringLiteral("out"));
        startHoldingFirst({a, picture(QStringLiteral("in/b.png"))}, out);
        m_form->close();
        // The held run never ends by itself: the batch is over only because
        // closing ended the tool.
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(status(), QStringLiteral("Stopped"));
        QCOMPARE(ui().summaryText->text(), QStringLiteral("0 converted, stopped"));
        // b never started, and a batch that has ended starts nothing more.
        QCOMPARE(toolRuns(), 1);
        release(a);
        QCOMPARE(entries(out), QStringList());
    }

    void failedRowsAreMarked()
    {
        const QString good = picture(QStringLiteral("in/good.png"));
        const QString missing = picture(QStringLiteral("in/missing.png"));
        const QString broken = picture(QStringLiteral("in/broken.png"));
        const QString other = picture(QStringLiteral("in/other.png"));
        add({good, missing, broken, other});
        QVERIFY(QFile::remove(missing));
        QVERIFY(writeFile(broken, "no longer a picture"));
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted, 2 failed"));
        widgets::ImageListWidget &list = *ui().imageList;
        QVERIFY(list.failure(0).isEmpty());
        QVERIFY(!list.failure(1).isEmpty());
        QVERIFY(!list.failure(2).isEmpty());
        QVERIFY(list.failure(3).isEmpty());
        QCOMPARE(list.model()->index(1, 0).data(Qt::ToolTipRole).toString(), list.failure(1));
        QCOMPARE(list.model()->index(0, 0).data(Qt::ToolTipRole).toString(), good);

        // A change of the list takes the marks away.
        list.clearSelection();
        list.setRowSelected(3, true);
        ui().actionDeleteSelected->trigger();
        QVERIFY(list.failure(1).isEmpty());
        QCOMPARE(list.model()->index(1, 0).data(Qt::ToolTipRole).toString(), missing);
    }

    // A tool that dies or colours its words: the row's reason and the log
    // read plainly.
    void toolFailuresReadPlainly_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("aborted") << QByteArray("ulimit -c 0\n"
                                               "echo 'Magick: abort due to signal 6 (SIGABRT)'\n"
                                               "kill -ABRT $$\n")
                                 << "the tool stopped (signal 6, SIGABRT)";
        QTest::newRow("coloured") << QByteArray("printf '\\033[0;31;59m*** Error *** bad "
                                                "input 1,3,4\\033[0;0;0m\\n'\nexit 1\n")
                                  << "*** Error *** bad input 1,3,4";
    }

    void toolFailuresReadPlainly()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        installTool(body);
        add({picture(QStringLiteral("in/photo.png"))});
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        convert();
        QCOMPARE(ui().summaryText->text(), QStringLiteral("0 converted, 1 failed"));
        const widgets::ImageListWidget &list = *ui().imageList;
        QCOMPARE(list.failure(0), reason);
        QCOMPARE(list.model()->index(0, 0).data(Qt::ToolTipRole).toString(), reason);
        const QString log = ui().commandLog->toPlainText();
        QVERIFY2(log.contains(u'\n' + reason + u'\n'), qPrintable(log));
        QVERIFY(!log.contains(QChar(0x1b)));
    }

    // A picture cut short converts as the list shows it, and the summary
    // counts what came from such pictures.
    void damagedPicturesAreCounted()
    {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        photoLike(64, 48).save(&jpeg, "jpeg", 90);
        const QString cut = path(QStringLiteral("in/cut.jpg"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("in"))));
        QVERIFY(writeFile(cut, jpeg.data().left(jpeg.data().size() * 2 / 3)));
        add({cut, picture(QStringLiteral("in/whole.png"))});
        QVERIFY(!ui().imageList->warning(0).isEmpty());
        const QString out = path(QStringLiteral("out"));
        ui().destinationEdit->setText(out);
        convert();
        QCOMPARE(ui().summaryText->text(),
                 QStringLiteral("2 converted (1 from a damaged picture)"));
        QCOMPARE(QImage(out + QStringLiteral("/cut.png")).size(), QSize(64, 48));
        QVERIFY(!ui().imageList->warning(0).isEmpty());
    }

    // The tool runs beside the event loop: while it works on an image the
    // window takes input and shows it. (How long the window ever waits is
    // measured in benchmarks/bench_batch.)
    void theWindowAnswersDuringABatch()
    {
        const QString a = picture(QStringLiteral("in/a.png"));
        startHoldingFirst({a, picture(QStringLiteral("in/b.png"))}, path(QStringLiteral("out")));

        bool ticked = false;
        QTimer::singleShot(0, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        ui().imageList->clearSelection();
        clickRow(1);
        QCOMPARE(ui().imageList->currentRow(), 1);
        QTest::keyClick(ui().scaleSpin, Qt::Key_Up);
        QCOMPARE(ui().scaleSlider->value(), 6);
        QCOMPARE(status(), QStringLiteral("Processing %1...").arg(a));
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Stop"));

        release(a);
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(ui().summaryText->text(), QStringLiteral("2 converted"));
        // The scale changed during the batch applies to the image after.
        QVERIFY(ui().commandLog->toPlainText().contains(QStringLiteral(" pixelize 6 -o ")));
    }

    void dropsOnTheDestinationFieldAddFiles()
    {
        const QString a = picture(QStringLiteral("in/a.png"));
        const QString before = ui().destinationEdit->text();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a)});
        QWidget *field = ui().destinationEdit;
        const QPoint at = field->rect().center();
        // The drag travels as the desktop sends it: to the widget under the
        // pointer, and on to its parents while nobody takes it.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        for (QWidget *w = field; w && !enter.isAccepted(); w = w->parentWidget()) {
            if (!w->acceptDrops())
                continue;
            QApplication::sendEvent(w, &enter);
            if (enter.isAccepted()) {
                QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w, &drop);
                QVERIFY(drop.isAccepted());
            }
        }
        QTRY_VERIFY(!QApplication::overrideCursor());
        QCOMPARE(ui().imageList->paths(), QStringList{a});
        QCOMPARE(ui().destinationEdit->text(), before);
    }

    void onlyAChangeOfEffectPreviews()
    {
        add({picture(QStringLiteral("in/a.png"))});
        ui().actionShowPreview->trigger();
        clickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString(), ToolWait);
        QCOMPARE(toolRuns(), 1);
        ui().simpleEffect->click(); // the one already chosen
        QCOMPARE(status(), QString());
        QCOMPARE(toolRuns(), 1);
        ui().quadtreeEffect->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString(), ToolWait);
        QCOMPARE(toolRuns(), 2);
    }
};

QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
