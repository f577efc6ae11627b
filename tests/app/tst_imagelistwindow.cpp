#include "faces/facefinder.h"
#include "mainwindowfixture.h"
#include "testfiles.h"
#include "web/siteaddress.h"
#include "widgets/imagelistwidget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// An action on the list, in the words of the table below.
enum class Action
{
    // Up to Bottom are tested by clicking their buttons, which ignore the table's target column;
    // those rows carry 0 there as a filler.
    Up,
    Down,
    Top,
    Bottom,
    // Passes the target row straight to the list's drop method, with no mouse drag.
    Drop
};

// Joins the row paths without a separator, so rows A, C and E read as "ACE". The result is
// unambiguous only while each path is a single letter, as in the tests that use it.
QString order(const widgets::ImageListWidget &list)
{
    QString letters;
    for (const QString &path : list.paths())
        letters += path;
    return letters;
}

// Drops URLs on a widget as the desktop would: the drag enters, then drops.
void dropUrls(QWidget *target, const QList<QUrl> &urls)
{
    // Both events keep a pointer to this object, so it has to outlive them.
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A failed check leaves this helper only, not the calling test. A refused drag therefore never
    // gets its drop, and the test is marked as failed while its later lines still run.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Walks the rows from the top, so the answer is in ascending order whatever order the rows were
// selected in. Expected lists must be written in ascending order too.
QList<int> selectedRows(const widgets::ImageListWidget &list)
{
    QList<int> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.isRowSelected(row))
            rows << row;
    }
    return rows;
}

} // namespace

// The test framework runs the private slots by name: init and cleanup surround each test and each
// row of its table, and a slot ending in _data fills the table for the test it is named after.
class TestImageListWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

    widgets::ImageListWidget &list() { return *ui().imageList; }

    // Writes the bytes as given under any file name, which also makes it the source of false and
    // damaged pictures. Missing folders on the way are created first.
    QString textFile(const QString &relative, const QByteArray &bytes = "text")
    {
        const QString file = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        // The check macros return without a value and cannot be used in a function that returns a
        // string, so a failed write ends the whole run.
        if (!writeFile(file, bytes))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }
    // Pictures are checked beside the event loop; the busy cursor shows it.
    static void waitForAdding() { QTRY_VERIFY(!QApplication::overrideCursor()); }
    // Replaces the selection, setting the rows in the order given. Some tests pass {3, 1} or {2,
    // 1} to show that the lowest row counts, not the one selected first.
    void selectRows(const QList<int> &rows)
    {
        list().clearSelection();
        for (int row : rows)
            list().setRowSelected(row, true);
    }

private Q_SLOTS:
    // Sends the standard writable locations to test folders, so that a run does not touch the
    // user's own settings. It has to happen before the first window is made.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before every row of a table as well, so rows added or undo steps made for one case do
    // not reach the next.
    void init()
    {
        setUpFolder();
        makeWindow();
    }

    // Runs after a failed test too, so no window is left over for the next one.
    void cleanup() { closeWindow(); }

    // Find Faces gives each face a region, on every row that lists its
    // picture, as one undo step; a picture without faces keeps none and
    // says so on its row; searching again adds no second region over a face.
    void findFacesGivesEachFaceARegion()
    {
        // The photographs are installed files, not made by the fixture. Without them the test
        // fails instead of being skipped, so a missing package is noticed.
        const QDir photos(QStringLiteral("/usr/share/kphotoalbum/demo"));
        const QString group = photos.filePath(QStringLiteral("qt-logo.jpg"));
        const QString canyon = photos.filePath(QStringLiteral("grand_canyon_3.jpg"));
        if (!QFile::exists(group) || !QFile::exists(canyon))
            QFAIL("The photographs of the package \"kphotoalbum\" are missing: "
                  "scripts/install-deps.sh --test installs them.");
        // The expected regions come from the detector itself, called directly. The test thus
        // compares what the window does with the faces, and holds no coordinates of its own.
        const auto expected = faces::findFaces(group);
        // The result may hold something other than a list of rectangles; std::get would then
        // throw, so the kind is checked first.
        QVERIFY(std::holds_alternative<QList<QRect>>(expected));
        const QList<QRect> groupFaces = std::get<QList<QRect>>(expected);
        // With several faces, a window that keeps just one region per picture cannot pass.
        QVERIFY(groupFaces.size() >= 3);

        // The same picture stands in rows 0 and 2 with the other between them, so the faces found
        // must reach both of its rows and skip row 1.
        add({group, canyon, group});
        widgets::ImageListWidget &list = *ui().imageList;
        QCOMPARE(list.rowCount(), 3);
        QAction *find = control<QAction>(m_form.get(), "actionFindFaces");
        QVERIFY(find->isEnabled());
        const qsizetype steps = list.undoStack().count();
        find->trigger(); // nothing selected: every row
        // The count is of regions added, not of distinct faces: three faces on two rows would read
        // "Faces found: 6".
        const QString done = QStringLiteral("Faces found: %1").arg(2 * groupFaces.size());
        QTRY_COMPARE_WITH_TIMEOUT(status(), done, 60000);
        // The detector's threads may hand out the same faces in another order.
        const auto sorted = [](QList<QRect> areas) {
            // Orders by left edge and then by top edge, so an area at (5, 9) comes before one at
            // (7, 1).
            std::sort(areas.begin(), areas.end(), [](const QRect &a, const QRect &b) {
                return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
            });
            return areas;
        };
        QCOMPARE(sorted(list.rowAreas(0)), sorted(groupFaces));
        QCOMPARE(list.rowAreas(2), list.rowAreas(0));
        QVERIFY(list.rowAreas(1).isEmpty());
        QCOMPARE(list.rowNote(1), QStringLiteral("No faces found"));
        // One step for each of the two rows that gained regions; the row without faces adds none.
        QCOMPARE(list.undoStack().count(), steps + 2);

        // Again on the first row alone: every face already has its region.
        clickRow(0);
        // A selection limits the search to the selected rows. The earlier message had a count
        // above zero, so the wait for "Faces found: 0" cannot end on the old text.
        find->trigger();
        // Read before the wait, so that the regions after the search are compared with those from
        // before it.
        const QList<QRect> found = list.rowAreas(0);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Faces found: 0"), 60000);
        QCOMPARE(list.rowAreas(0), found);
        QCOMPARE(list.undoStack().count(), steps + 2);

        // Takes back the newest step alone, the one for row 2; row 0 keeps its regions and no row
        // is removed.
        ui().actionUndo->trigger();
        QCOMPARE(list.rowAreas(0), found);
        QVERIFY(list.rowAreas(2).isEmpty());
        QCOMPARE(list.rowCount(), 3);
    }

    // The list always starts as ABCDE. Each row gives the selection, the action, and the order and
    // selection that must follow.
    void ordering_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("target"); // the row dropped on; -1 for empty space
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QList<int>>("selectedAfter");

        using L = QList<int>;
        // At the edge a move changes neither order nor selection: A is already first, so Up leaves
        // it in row 0.
        QTest::newRow("up first") << L{0} << Action::Up << 0 << "ABCDE" << L{0};
        // C in row 2 changes places with B, giving ACBDE, and the selection follows it to row 1.
        QTest::newRow("up middle") << L{2} << Action::Up << 0 << "ACBDE" << L{1};
        QTest::newRow("up last") << L{4} << Action::Up << 0 << "ABCED" << L{3};
        QTest::newRow("down first") << L{0} << Action::Down << 0 << "BACDE" << L{1};
        QTest::newRow("down middle") << L{2} << Action::Down << 0 << "ABDCE" << L{3};
        QTest::newRow("down last") << L{4} << Action::Down << 0 << "ABCDE" << L{4};
        QTest::newRow("top first") << L{0} << Action::Top << 0 << "ABCDE" << L{0};
        QTest::newRow("top middle") << L{2} << Action::Top << 0 << "CABDE" << L{0};
        QTest::newRow("top last") << L{4} << Action::Top << 0 << "EABCD" << L{0};
        QTest::newRow("bottom first") << L{0} << Action::Bottom << 0 << "BCDEA" << L{4};
        QTest::newRow("bottom middle") << L{2} << Action::Bottom << 0 << "ABDEC" << L{4};
        QTest::newRow("bottom last") << L{4} << Action::Bottom << 0 << "ABCDE" << L{4};
        QTest::newRow("nothing selected") << L{} << Action::Top << 0 << "ABCDE" << L{};
        // Several rows: the lowest selected one moves, the others stay selected.
        QTest::newRow("several up") << L{1, 3} << Action::Up << 0 << "BACDE" << L{0, 3};
        // Selected in the order 3, 1, yet B in row 1 is the one that moves. It passes C to reach
        // row 2, while D stays selected in row 3.
        QTest::newRow("several down") << L{3, 1} << Action::Down << 0 << "ACBDE" << L{2, 3};
        QTest::newRow("several top") << L{1, 3} << Action::Top << 0 << "BACDE" << L{0, 3};
        // B leaves row 1 for the end, so C, D and E each move up one. D is still selected but now
        // stands in row 2, which gives {2, 4}.
        QTest::newRow("several bottom") << L{1, 3} << Action::Bottom << 0 << "ACDEB" << L{2, 4};
        // The dragged row lands before the row it is dropped on: A goes in front of D and ends in
        // row 2, not row 3. A dropped row also loses its selection.
        QTest::newRow("drag first onto fourth") << L{0} << Action::Drop << 3 << "BCADE" << L{};
        QTest::newRow("drag last onto first") << L{4} << Action::Drop << 0 << "EABCD" << L{};
        QTest::newRow("drag onto itself") << L{2} << Action::Drop << 2 << "ABCDE" << L{};
        // Unlike a drop on the row itself, this leaves the selection as it was.
        QTest::newRow("drag onto empty space") << L{2} << Action::Drop << -1 << "ABCDE" << L{2};
        // B, the lowest selected row, goes before A and is deselected; D did not move and stays
        // selected.
        QTest::newRow("drag several") << L{1, 3} << Action::Drop << 0 << "BACDE" << L{3};
    }

    void ordering()
    {
        QFETCH(QList<int>, selected);
        QFETCH(Action, action);
        QFETCH(int, target);
        QFETCH(QString, expected);
        QFETCH(QList<int>, selectedAfter);

        // The rows go in directly with letters for paths, so no picture has to be written and no
        // adding has to be waited for.
        for (const char *name : {"A", "B", "C", "D", "E"})
            list().addRow(platform::FileName(QString::fromLatin1(name)), QSize(1, 1));
        selectRows(selected);
        switch (action) {
        case Action::Up:
            QTest::mouseClick(ui().moveUpButton, Qt::LeftButton);
            break;
        case Action::Down:
            QTest::mouseClick(ui().moveDownButton, Qt::LeftButton);
            break;
        case Action::Top:
            QTest::mouseClick(ui().moveToTopButton, Qt::LeftButton);
            break;
        case Action::Bottom:
            QTest::mouseClick(ui().moveToBottomButton, Qt::LeftButton);
            break;
        case Action::Drop:
            // The row that moves is not passed; the list takes it from the selection made above.
            list().dropCurrentRowOn(target);
            break;
        }
        QCOMPARE(order(list()), expected);
        QCOMPARE(selectedRows(list()), selectedAfter);
    }

    void deleteKey_data()
    {
        // The Delete key must remove the selected rows whether it is pressed alone, with Shift or
        // with Control.
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("plain") << Qt::KeyboardModifiers();
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void deleteKey()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        for (const char *name : {"A", "B", "C", "D", "E"})
            list().addRow(platform::FileName(QString::fromLatin1(name)), QSize(1, 1));
        // Two rows with a gap between them: removing B must not shift the list so that E goes in
        // place of D.
        selectRows({1, 3});
        QTest::keyClick(&list(), Qt::Key_Delete, modifiers);
        QCOMPARE(order(list()), QStringLiteral("ACE"));
        QCOMPARE(status(), QStringLiteral("3 files"));

        // The rows are numbered afresh after the first deletion: A, C and E are now 0, 1 and 2, so
        // this leaves C.
        selectRows({0, 2});
        ui().actionDeleteSelected->trigger();
        QCOMPARE(order(list()), QStringLiteral("C"));
        QCOMPARE(status(), QStringLiteral("1 file"));

        ui().actionDeleteAll->trigger();
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(status(), QStringLiteral("0 files"));
        // isHidden reads the pane's own flag, so the check does not depend on the window being on
        // screen.
        QVERIFY(ui().previewPane->isHidden());
    }

    void addFilesThroughTheDialog()
    {
        const QString a = picture(QStringLiteral("a.png"), {12, 7});
        // A picture without an extension must be accepted and a text named .jpg refused: for files
        // chosen by hand the content decides, not the name.
        const QString noext = picture(QStringLiteral("noext"), {3, 4});
        const QString fake = textFile(QStringLiteral("fake.jpg"), "not a picture");
        // The outer list holds one answer per dialog, the inner one the files chosen in it. With a
        // single answer given, the second dialog below counts as cancelled.
        m_dialogs.fileAnswers = {{a, noext, fake, a}};
        QTest::mouseClick(ui().addFilesButton, Qt::LeftButton);
        waitForAdding();

        QCOMPARE(m_dialogs.fileDialogs.size(), 1);
        QCOMPARE(m_dialogs.fileDialogs.first().filter,
                 QStringLiteral("Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;"
                                "*.webp;*.heic;*.heif;*.avif|All Files|*.*"));
        // Every chosen file is tried, in order; the same file may stand twice.
        QCOMPARE(list().paths(), QStringList({a, noext, a}));
        // Columns 1 and 2 show width and height; sides of 12 and 7 would reveal a mix-up.
        QCOMPARE(list().model()->index(0, 1).data().toString(), QStringLiteral("12"));
        QCOMPARE(list().model()->index(0, 2).data().toString(), QStringLiteral("7"));
        QCOMPARE(status(), QStringLiteral("3 files"));

        QCOMPARE(m_dialogs.messages.size(), 1);
        const desktop::MessageRequest &box = m_dialogs.messages.first();
        QVERIFY2(box.text.startsWith(fake + QStringLiteral("\n\n")), qPrintable(box.text));
        // The path and the blank line take fake.size() + 2 characters; anything longer means that
        // a reason follows.
        QVERIFY(box.text.size() > fake.size() + 2);
        QCOMPARE(box.caption, QStringLiteral("ERROR"));
        QCOMPARE(box.icon, desktop::MessageIcon::Error);

        // The menu item does the same; a cancelled dialog adds nothing.
        ui().actionAddFiles->trigger();
        waitForAdding();
        QCOMPARE(m_dialogs.fileDialogs.size(), 2);
        QCOMPARE(list().rowCount(), 3);
    }

    // The window paints while large photos are checked. Qt's raster engine
    // fills with the help of the global thread pool and waits for it (the
    // style's drawing of the list's header, for one); checks queued there
    // held the window's first paint back until nearly all of fifty
    // 12-megapixel photos had been read: a blank window for a quarter of a
    // minute after "tessaloom *.jpg".
    void paintsWhileLargePicturesAreChecked()
    {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            // An RGB32 pixel is as wide as a QRgb, so a scan line can be filled as an array, far
            // faster than pixel by pixel for twelve million of them.
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
        const QString first = path(QStringLiteral("photo1.jpg"));
        QVERIFY(photo.save(first, "JPEG", 90));
        QStringList photos{first};
        // The remaining 49 files are copies of the first, which saves encoding the photo again.
        for (int i = 2; i <= 50; ++i) {
            photos << path(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(QFile::copy(first, photos.last()));
        }

        // As the program starts with pictures on its command line; the
        // style draws afresh what earlier windows left in its cache.
        QPixmapCache::clear();
        m_form->resize(700, 600);
        m_form->show();
        m_form->addPaths(photos);
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Each check that has ended by the end of the first paint hands out
        // its row here.
        QCoreApplication::processEvents();
        // Fewer than 25 of the 50 rows may have arrived when the window is first drawn. With more,
        // the painting would have waited for the checks.
        QCOMPARE_LT(list().rowCount(), int(photos.size()) / 2);
        // The rest must still arrive; the limit is five minutes because reading them all takes
        // long on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(list().rowCount(), int(photos.size()), 300000);
    }

    void addFoldersThroughTheChooser()
    {
        const QString one = picture(QStringLiteral("one/x.png"));
        // A picture in a subfolder and a text file lie beside x.png; neither may be listed, as a
        // folder gives only the pictures directly in it.
        picture(QStringLiteral("one/sub/deep.png"));
        textFile(QStringLiteral("one/notes.txt"));
        // A hidden file with its extension in capitals still counts as a picture.
        const QString two = picture(QStringLiteral("two/.hidden.PNG"));
        const QString three = picture(QStringLiteral("three/y.bmp"));
        const QString folderOne = QFileInfo(one).path();
        const QString folderTwo = QFileInfo(two).path();
        const QString folderThree = QFileInfo(three).path();

        m_dialogs.folderAnswers = {{folderOne, folderTwo, folderThree}};
        QTest::mouseClick(ui().addFolderButton, Qt::LeftButton);
        waitForAdding();
        QCOMPARE(m_dialogs.folderDialogs.size(), 1);
        const desktop::FolderDialogRequest &asked = m_dialogs.folderDialogs.first();
        QCOMPARE(asked.title, QStringLiteral("Select folder:"));
        QCOMPARE(asked.acceptLabel, QStringLiteral("Select"));
        QVERIFY(asked.multiple);
        // No folder has been chosen yet in this window, so the chooser gets no place to start.
        QVERIFY(asked.startFolder.isEmpty());
        QCOMPARE(list().paths(), QStringList({one, two, three}));

        // The next chooser starts where this one ended; cancelling keeps all.
        ui().actionAddFolder->trigger();
        waitForAdding();
        QCOMPARE(m_dialogs.folderDialogs.size(), 2);
        // After several folders were chosen at once, the first of them is remembered. The second
        // chooser is cancelled, and the check after the third shows that this does not change the
        // start.
        QCOMPARE(m_dialogs.folderDialogs.last().startFolder, folderOne);
        ui().actionAddFolder->trigger();
        waitForAdding();
        QCOMPARE(m_dialogs.folderDialogs.last().startFolder, folderOne);
        QCOMPARE(list().rowCount(), 3);
    }

    void drops()
    {
        const QString inFolder = picture(QStringLiteral("dropped/a.gif"));
        const QString loose = picture(QStringLiteral("loose.TIF"));
        const QString other = textFile(QStringLiteral("other.txt"));
        const QString fake = textFile(QStringLiteral("fake.png"));
        const QString inSecond = picture(QStringLiteral("second/z.jpeg"));
        // A path far beyond 255 characters arrives whole.
        QString deep = QStringLiteral("long");
        // Each turn adds 26 characters, so from 4 it takes twelve turns to reach 316. The length
        // is spread over many folders because file systems limit the length of a single name.
        while (deep.size() < 300)
            deep += QStringLiteral("/a-rather-long-folder-name");
        const QString longPath = picture(deep + QStringLiteral("/far.png"));
        QVERIFY(longPath.size() > 300);

        // One drop mixes folders, pictures, a text file, a false picture, a missing file and a web
        // address, to show that no entry stops those after it.
        dropUrls(m_form.get(),
                 {QUrl::fromLocalFile(QFileInfo(inFolder).path()), QUrl::fromLocalFile(loose),
                  QUrl::fromLocalFile(other), QUrl::fromLocalFile(fake),
                  QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("gone.png"))),
                  QUrl(QStringLiteral("https://example.org/x.png")),
                  QUrl::fromLocalFile(QFileInfo(inSecond).path()), QUrl::fromLocalFile(longPath)});
        waitForAdding();

        // The order of the drop holds across files and folders. The text file and the web address
        // are passed over.
        QCOMPARE(list().paths(), QStringList({inFolder, loose, inSecond, longPath}));
        // The fake and the vanished file share one box; the rest go on.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages[0].details.startsWith(fake + QStringLiteral(": ")));
        QCOMPARE(status(), QStringLiteral("4 files"));

        // Dropped on the list itself, files are added the same way.
        dropUrls(list().viewport(), {QUrl::fromLocalFile(loose)});
        waitForAdding();
        // The file was listed already and is added once more: four rows become five.
        QCOMPARE(list().rowCount(), 5);
    }

    void shellActions()
    {
        for (const char *name : {"/p/A.png", "/p/B.png", "/p/C.png"})
            list().addRow(platform::FileName(QString::fromLatin1(name)), QSize(1, 1));
        ui().actionOpen->trigger();
        ui().actionOpenFolderLocation->trigger();
        ui().actionProperties->trigger();
        QVERIFY(m_shell.calls.isEmpty()); // nothing selected

        // Row 2 is selected first, yet each action goes to B in row 1, the lowest selected row,
        // and is called once.
        selectRows({2, 1});
        ui().actionOpen->trigger();
        ui().actionOpenFolderLocation->trigger();
        ui().actionProperties->trigger();
        QCOMPARE(m_shell.calls, QStringList({"openFile /p/B.png", "showInFileManager /p/B.png",
                                             "showProperties /p/B.png"}));
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // On a desktop without an opener or a file manager each action says so
    // once, naming what it was asked for.
    void shellActionsTheDesktopCannotDo_data()
    {
        // Holds the action's object name, by which the test finds it in the window, so it must
        // match the name in the form.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("named"); // what the message starts with
        QTest::addColumn<QString>("call");
        QTest::newRow("Open") << "actionOpen"
                              << "/p/B.png"
                              << "openFile /p/B.png";
        QTest::newRow("Open Folder Location") << "actionOpenFolderLocation"
                                              << "/p/B.png"
                                              << "showInFileManager /p/B.png";
        QTest::newRow("Properties") << "actionProperties"
                                    << "/p/B.png"
                                    << "showProperties /p/B.png";
        // The address is built by the program's own function, so the test does not repeat it and
        // follows when it changes.
        const QString help =
            web::helpPageAddress(QStringLiteral("Tessaloom"), QString()).toString();
        QTest::newRow("Online Help") << "actionOnlineHelp" << help << "openUrl " + help;
    }

    void shellActionsTheDesktopCannotDo()
    {
        QFETCH(QString, action);
        QFETCH(QString, named);
        QFETCH(QString, call);
        for (const char *name : {"/p/A.png", "/p/B.png"})
            list().addRow(platform::FileName(QString::fromLatin1(name)), QSize(1, 1));
        selectRows({1});
        m_shell.desktopAnswers = false;
        m_form->findChild<QAction *>(action)->trigger();
        QCOMPARE(m_shell.calls, QStringList{call});
        QCOMPARE(m_dialogs.messages.size(), 1);
        const desktop::MessageRequest &box = m_dialogs.messages.first();
        QVERIFY2(box.text.startsWith(named + QStringLiteral("\n\nThe desktop has no ")),
                 qPrintable(box.text));
        QCOMPARE(box.caption, QStringLiteral("ERROR"));
        QCOMPARE(box.icon, desktop::MessageIcon::Error);
    }

    // A JPEG cut short is listed with a mark that says so; a cut PNG, which
    // Qt does not read at all, is refused with its box.
    void picturesCutShort()
    {
        const QString whole = picture(QStringLiteral("whole.png"), {64, 48});
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        // Encoded in memory, so that the bytes can be cut before a file is written. Two thirds of
        // them keep the header, from which the width of 64 is still read below.
        photoLike(64, 48).save(&jpeg, "jpeg", 90);
        const QString cutJpeg =
            textFile(QStringLiteral("cut.jpg"), jpeg.data().left(jpeg.data().size() * 2 / 3));
        // The closing chunk of a PNG is exactly 12 bytes: length, type and checksum of four each,
        // with no data.
        const QString cutPng =
            textFile(QStringLiteral("cut.png"), readFile(whole).chopped(12)); // no closing chunk
        m_dialogs.fileAnswers = {{cutJpeg, whole, cutPng}};
        ui().actionAddFiles->trigger();
        waitForAdding();

        QCOMPARE(list().paths(), QStringList({cutJpeg, whole}));
        const QString warning =
            QStringLiteral("the picture's data ends early; only part of it can be read");
        QCOMPARE(list().warning(0), warning);
        // The warning takes the place of the path in the tooltip; the undamaged row still shows
        // its path there.
        QCOMPARE(list().model()->index(0, 0).data(Qt::ToolTipRole).toString(), warning);
        QCOMPARE(list().model()->index(0, 1).data().toString(), QStringLiteral("64"));
        QCOMPARE(list().warning(1), QString());
        QCOMPARE(list().model()->index(1, 0).data(Qt::ToolTipRole).toString(), whole);
        // Different cache keys mean different images: the mark is visible in the icon, not only in
        // the tooltip.
        QVERIFY(list().rowIcon(0).cacheKey() != list().rowIcon(1).cacheKey());
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages.first().text.startsWith(cutPng + QStringLiteral("\n\n")));

        // The mark stays when the list changes, as failure marks do not.
        selectRows({1});
        ui().actionDeleteSelected->trigger();
        QCOMPARE(list().model()->index(0, 0).data(Qt::ToolTipRole).toString(), warning);
    }

    // A folder of damaged pictures gives one box for the action, naming
    // each file with its reason; the next action gets its own.
    void aFolderOfDamagedPictures()
    {
        const QString good = picture(QStringLiteral("damaged/good.png"));
        // The files are named in alphabetical order, the order in which the box must list them;
        // the loop below compares line by line.
        const QStringList damaged = {textFile(QStringLiteral("damaged/a.png"), "not a picture"),
                                     textFile(QStringLiteral("damaged/b.jpg"), ""),
                                     textFile(QStringLiteral("damaged/c.tif"), "II*\0")};
        m_dialogs.folderAnswers = {{QFileInfo(good).path()}};
        ui().actionAddFolder->trigger();
        waitForAdding();

        QCOMPARE(list().paths(), QStringList{good});
        QCOMPARE(m_dialogs.messages.size(), 1);
        const desktop::MessageRequest &box = m_dialogs.messages.first();
        QCOMPARE(box.caption, QStringLiteral("ERROR"));
        QCOMPARE(box.icon, desktop::MessageIcon::Error);
        // For several failures the text gives only their number, and the details hold one line per
        // file as "path: reason".
        QVERIFY2(box.text.startsWith(QStringLiteral("3 files could not be added")),
                 qPrintable(box.text));
        const QStringList lines = box.details.split(u'\n');
        QCOMPARE(lines.size(), damaged.size());
        for (qsizetype i = 0; i < damaged.size(); ++i) {
            QVERIFY2(lines.at(i).startsWith(damaged.at(i) + QStringLiteral(": ")),
                     qPrintable(box.details));
            QVERIFY2(lines.at(i).size() > damaged.at(i).size() + 2, qPrintable(box.details));
        }

        // A single failure is worded differently: path and reason stand in the text itself and the
        // details stay empty.
        add({damaged.first()});
        QCOMPARE(m_dialogs.messages.size(), 2);
        QVERIFY(
            m_dialogs.messages.last().text.startsWith(damaged.first() + QStringLiteral("\n\n")));
        QVERIFY(m_dialogs.messages.last().details.isEmpty());
    }

    // A name that is not UTF-8 is listed as the user knows it, its odd
    // byte shown escaped, while the row still opens the file.
    void aNameThatIsNotUtf8()
    {
        const QString folder = QFileInfo(picture(QStringLiteral("old/plain.png"))).path();
        // Kept as bytes throughout: 0xE9 followed by "n" is not valid UTF-8, so the name cannot be
        // written as ordinary text. The picture is made under a plain name and then renamed with
        // the system call.
        const QByteArray native = QFile::encodeName(folder) + "/bad\xE9name.png";
        QCOMPARE(::rename(QFile::encodeName(folder + QStringLiteral("/plain.png")).constData(),
                          native.constData()),
                 0);
        // Deletes the file by its raw bytes whichever check ends the test.
        const auto cleanUp = qScopeGuard([&] { ::unlink(native.constData()); });
        m_dialogs.folderAnswers = {{folder}};
        ui().actionAddFolder->trigger();
        waitForAdding();

        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(list().rowCount(), 1);
        // The odd byte appears as four visible characters, a backslash, x, E and 9.
        QCOMPARE(list().model()->index(0, 0).data().toString(),
                 folder + QStringLiteral("/bad\\xE9name.png"));
        QCOMPARE(list().model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 list().model()->index(0, 0).data().toString());
        // The shown text names no existing file, so the row must keep a path of its own that still
        // leads to the picture.
        QVERIFY(QFileInfo(list().rowPath(0)).isFile());
    }

    // The path column keeps whole paths and, when narrow, drops their
    // start: the file's name stays in sight. It takes what the window gives.
    void longPathsInANarrowWindow()
    {
        const QString path = QStringLiteral("/home/someone/Pictures/2024/a long trip through "
                                            "the mountains/holiday/Landscape_0.jpg");
        list().addRow(platform::FileName(path), QSize(4000, 3000));
        m_form->resize(478, 420); // as narrow as designed
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(list().model()->index(0, 0).data().toString(), path);
        QCOMPARE(list().model()->index(0, 0).data(Qt::ToolTipRole).toString(), path);

        // True when the three columns together are exactly as wide as the visible area, with
        // neither a gap nor a need to scroll sideways. It is polled because the layout settles
        // only after the window is shown or resized.
        const auto columnsFill = [this] {
            return list().columnWidth(0) + list().columnWidth(1) + list().columnWidth(2) ==
                   list().viewport()->width();
        };
        QTRY_VERIFY(columnsFill());
        const int narrow = list().columnWidth(0);
        QCOMPARE(list().columnWidth(1), 50);
        QCOMPARE(list().columnWidth(2), 50);
        // What the view draws in the cell, less the icon and the margins.
        const QRect cell = list().rowRect(0);
        // With a column of 300, an icon of 16 and a margin of 3, for example, the text would have
        // 300 - 16 - 12 = 272 pixels.
        const int room = narrow - list().iconSize().width() -
                         4 * list().style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        QVERIFY(cell.isValid());
        // Shortens the path with the list's own font and elide mode, so a change of that mode in
        // the form shows up here.
        const QString shown = list().fontMetrics().elidedText(path, list().textElideMode(), room);
        // The text must begin with an ellipsis (0x2026), and what follows it must be an unbroken
        // end of the path that includes the file name.
        QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith("Landscape_0.jpg") &&
                     path.endsWith(shown.mid(1)),
                 qPrintable(shown));

        const int narrowView = list().viewport()->width();
        m_form->resize(720, 420);
        // The window grows by 242, so a gain of over 200 proves that the new size has arrived. The
        // columns filled the old width too, so that condition alone would pass too early.
        QTRY_VERIFY(list().viewport()->width() > narrowView + 200 && columnsFill());
        // The path column takes all of the added width; the two number columns stay at 50.
        QCOMPARE(list().columnWidth(0) - narrow, list().viewport()->width() - narrowView);
        QCOMPARE(list().columnWidth(1), 50);
    }

    void accessibleListButtons()
    {
        // These buttons show only an icon, so a screen reader depends on the accessible name,
        // which must say the same as the tooltip. A button may have text only if its style hides
        // it.
        for (QToolButton *button : {ui().moveUpButton, ui().moveDownButton, ui().moveToTopButton,
                                    ui().moveToBottomButton}) {
            QCOMPARE(button->accessibleName(), button->toolTip());
            QVERIFY(button->text().isEmpty() ||
                    button->toolButtonStyle() == Qt::ToolButtonIconOnly);
        }
    }
};

// Supplies main with an application object, which widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImageListWindow)
#include "tst_imagelistwindow.moc"
