/*
 * Drives an image list model through edits and checks what comes out: row order, areas, keys, undo
 * steps, signals and cell data. One table-driven test scripts its edits as short strings, which a
 * helper turns into model calls, and further helpers flatten the rows into strings with one
 * character per row for comparison. The other tests call the model directly and watch its signals.
 * Each test builds its own list, but steps within a test build on one another, so changing one
 * edit shifts the row numbers expected after it. Removals and area changes are undo steps while
 * appends, moves and swaps are not, so an undo has to reach its records after rows have shifted.
 */
#include "imagelist/imagelistmodel.h"
#include "platform/filenames.h"

#include <QSignalSpy>
#include <QTest>

using imagelist::BatchOutcome;
using imagelist::ImageListModel;
using imagelist::ListedPicture;

namespace {

ListedPicture picture(const QString &name, QSize size = {10, 8}, const QString &warning = {})
{
    ListedPicture listed;
    listed.name = platform::FileName(name);
    listed.size = size;
    listed.warning = warning;
    return listed;
}

// The names of the rows, in order, as one word ("acbd").
QString order(const ImageListModel &list)
{
    // Names are joined without a separator, so a character's position equals its row number only
    // while names are one letter long. The key check in recordsFollowTheirRows relies on this when
    // it looks up a name's position.
    QString names;
    for (int row = 0; row < list.rowCount(); ++row)
        names += list.at(row).name.path();
    return names;
}

// Each row's areas as the name of the record they were given to ("b" for
// QRect(1, 1, 'b', 1)), or "-" for none.
QString areasByRow(const ImageListModel &list)
{
    QString marks;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QList<QRect> areas = list.at(row).areas;
        // The first rectangle's width is read back as a character code, so a width of 98 gives
        // "b". A row whose areas came from another record would show the wrong letter instead of
        // passing unnoticed.
        marks += areas.isEmpty() ? QChar(u'-') : QChar(areas.first().width());
    }
    return marks;
}

QList<QRect> areasNamed(QChar name)
{
    // The letter is stored in the width, the one value areasByRow reads. The other three numbers
    // are the same for all names, so two names differ in their areas by width alone.
    return {QRect(1, 1, name.unicode(), 1)};
}

// Edits in words: "move F T", "swap A B", "remove R...", "areas R" (the
// areas named after the row's record), "undo", "redo", "add N".
void apply(ImageListModel &list, const QString &edit)
{
    // The first word picks the call and the rest are its arguments in the order written, so
    // "remove 3 1" passes the rows as 3, 1 and tests unsorted input.
    QStringList words = edit.split(u' ');
    const QString command = words.takeFirst();
    // Words are converted before the command is looked at. For "add f" the conversion yields a 0
    // that goes unused, as that branch takes the word itself.
    QList<int> numbers;
    for (const QString &word : std::as_const(words))
        numbers << word.toInt();
    if (command == QStringLiteral("move"))
        list.movePicture(numbers.at(0), numbers.at(1));
    else if (command == QStringLiteral("swap"))
        list.swapPictures(numbers.at(0), numbers.at(1));
    else if (command == QStringLiteral("remove"))
        list.removePictures(numbers, QStringLiteral("Delete Selected"));
    else if (command == QStringLiteral("areas"))
        list.setAreas(numbers.at(0), areasNamed(list.at(numbers.at(0)).name.path().at(0)),
                      QStringLiteral("Edit Regions"));
    else if (command == QStringLiteral("undo"))
        list.undoStack().undo();
    else if (command == QStringLiteral("redo"))
        list.undoStack().redo();
    else if (command == QStringLiteral("add"))
        list.append(picture(words.first()));
    else
        QFAIL(qPrintable(QStringLiteral("unknown edit: ") + edit));
}

} // namespace

// The image list's records without a view: what a row carries goes with it
// through moves, removals and their undoing, and the table reads as the
// list shows it.
class TestImageListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows a to e, then edits: the order after them, each row's areas, and
    // every record found again by its key wherever it went.
    void recordsFollowTheirRows_data()
    {
        // The column order here must match the order of the values streamed into each row below,
        // and the names must match the QFETCH calls in the test.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("areas");
        QTest::newRow("nothing") << QStringList{} << "abcde"
                                 << "-----";
        // The target is the index the row has afterwards: taking b out of abcde leaves acde, and
        // inserting it at 4 puts it behind e.
        QTest::newRow("move down, to its end") << QStringList{"move 1 4"} << "acdeb"
                                               << "-----";
        QTest::newRow("move up") << QStringList{"areas 3", "move 3 0"} << "dabce"
                                 << "d----";
        QTest::newRow("swap") << QStringList{"areas 0", "swap 0 2"} << "cbade"
                              << "--a--";
        QTest::newRow("swap the other way") << QStringList{"areas 4", "swap 4 1"} << "aecdb"
                                            << "-e---";
        // Row 5 is one past the end of five rows, so it is the nearest invalid index. Both the
        // target of a move and the first row of a swap are tried with it.
        QTest::newRow("move out of the list, nothing")
            << QStringList{"move 0 5", "swap 5 0"} << "abcde"
            << "-----";
        QTest::newRow("remove two, undo") << QStringList{"areas 3", "remove 3 1", "undo"} << "abcde"
                                          << "---d-";
        QTest::newRow("remove, undo, redo") << QStringList{"remove 0 2", "undo", "redo"} << "bde"
                                            << "---";
        // The move is not an undo step, so the undo reverts the removal: acde becomes eacd by the
        // move, then b returns at index 1, giving ebacd.
        QTest::newRow("remove, move, undo: back at its old index")
            << QStringList{"remove 1", "move 3 0", "undo"} << "ebacd"
            << "-----";
        // The second removal empties the list, so its undo inserts into an empty list. The steps
        // must be undone in reverse, since indexes 3 and 4 exist again only once a, b and c are
        // back.
        QTest::newRow("remove the last rows, remove more, undo both")
            << QStringList{"remove 3 4", "remove 0 1 2", "undo", "undo"} << "abcde"
            << "-----";
        QTest::newRow("remove, add, undo: the added row stays last")
            << QStringList{"remove 0 1 2 3", "add f", "undo"} << "abcdef"
            << "------";
        // The last step set the areas of c, which the move shifted from row 2 to row 1. Undoing by
        // the old row number would hit d and leave c marked; the expected result keeps just b's
        // areas, now at row 4.
        QTest::newRow("areas, move, undo the areas where the row is now")
            << QStringList{"areas 1", "areas 2", "move 1 4", "undo"} << "acdeb"
            << "----b";
        QTest::newRow("areas undone and redone after a move")
            << QStringList{"areas 1", "move 1 4", "undo", "redo"} << "acdeb"
            << "----b";
        // Removal leaves abde, the move makes it bdea, and the undo inserts c at index 2 with the
        // areas it had when it was removed.
        QTest::newRow("areas of a removed row come back with it")
            << QStringList{"areas 2", "remove 2", "move 0 3", "undo"} << "bdcea"
            << "--c--";
        // The first undo restores a and c, the second takes back the areas. The record that
        // returns must count as the same one as before, or the older step could not find it.
        QTest::newRow("areas undone through a removal and its undo")
            << QStringList{"areas 2", "remove 0 2", "undo", "undo"} << "abcde"
            << "-----";
        QTest::newRow("undo with nothing done") << QStringList{"undo"} << "abcde"
                                                << "-----";
    }

    void recordsFollowTheirRows()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, rows);
        QFETCH(QString, areas);
        ImageListModel list;
        QHash<QString, ImageListModel::Key> keys;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            list.append(picture(QString::fromLatin1(name)));
            // The key is read right after the append, while the new record is still the last row.
            keys.insert(QString::fromLatin1(name), list.keyAt(list.rowCount() - 1));
        }
        // Keys must differ between records and must not be 0, because 0 is what keyAt returns for
        // a row out of range.
        QCOMPARE(QSet<ImageListModel::Key>(keys.cbegin(), keys.cend()).size(), 5);
        QVERIFY(!keys.values().contains(0));

        for (const QString &edit : std::as_const(edits))
            apply(list, edit);
        QCOMPARE(order(list), rows);
        QCOMPARE(areasByRow(list), areas);
        // Both sides give -1 for a record that is no longer listed. After "remove 0 2", "undo",
        // "redo" the rows read bde, so the keys of a and c must not be found.
        for (auto key = keys.cbegin(); key != keys.cend(); ++key)
            QCOMPARE(list.rowOf(key.value()), int(rows.indexOf(key.key())));
        // Removed records may live on in the undo stack, but their keys must not be counted among
        // the list's.
        QCOMPARE(list.keys().size(), list.rowCount());
        // A row's cells carry its record's key, as the accessible list
        // tells rows apart by it.
        for (int row = 0; row < list.rowCount(); ++row)
            QCOMPARE(list.index(row, ImageListModel::HeightColumn).internalId(),
                     quintptr(list.keyAt(row)));
        QCOMPARE(list.rowOf(0), -1);
        QCOMPARE(list.keyAt(list.rowCount()), ImageListModel::Key(0));
    }

    // A moved row leaves the list and comes back, as the view and the
    // batch's findable rows follow it; a removal is one step per call.
    void movesAreARemovalAndAnInsertion()
    {
        ImageListModel list;
        for (const char *name : {"a", "b", "c"})
            list.append(picture(QString::fromLatin1(name)));
        QStringList heard;
        // This signal comes before the rows go, so the record can still be read at its old index.
        // The insertion is heard afterwards, when the record is already at its new one.
        connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    heard << QStringLiteral("leaving %1-%2 %3")
                                 .arg(first)
                                 .arg(last)
                                 .arg(list.at(first).name.path());
                });
        connect(&list, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    heard << QStringLiteral("arrived %1-%2 %3")
                                 .arg(first)
                                 .arg(last)
                                 .arg(list.at(first).name.path());
                });
        list.movePicture(0, 2);
        QCOMPARE(heard, QStringList({"leaving 0-0 a", "arrived 2-2 a"}));
        heard.clear();
        // The list is bca here. The higher row leaves first so that index 0 stays valid, and the
        // lower one is inserted first: c becomes ac, then acb, so index 2 exists when b arrives.
        list.swapPictures(2, 0);
        QCOMPARE(heard,
                 QStringList({"leaving 2-2 a", "leaving 0-0 b", "arrived 0-0 a", "arrived 2-2 b"}));
        heard.clear();
        // From acb this takes out b and a. The repeated 2 must not remove a second row, and 7 is
        // out of range and ignored.
        list.removePictures({2, 0, 2, 7}, QStringLiteral("Delete Selected"));
        QCOMPARE(list.undoStack().count(), 1);
        QCOMPARE(list.undoStack().undoText(), QStringLiteral("Delete Selected"));
        QCOMPARE(order(list), QStringLiteral("c"));
        // With no valid row among those given, no step may be pushed, or the user would meet an
        // undo that does nothing.
        list.removePictures({5}, QStringLiteral("Delete Selected"));
        QCOMPARE(list.undoStack().count(), 1);
    }

    // New areas are a step named as asked, telling the row they are on
    // then; what a row already has is no step; a note goes with a change.
    void areasAreUndoSteps()
    {
        ImageListModel list;
        for (const char *name : {"a", "b", "c"})
            list.append(picture(QString::fromLatin1(name)));
        QSignalSpy changed(&list, &ImageListModel::areasChanged);
        QSignalSpy repainted(&list, &QAbstractItemModel::dataChanged);
        list.setNote(1, QStringLiteral("No faces found"));
        QCOMPARE(repainted.size(), 1);
        QCOMPARE(list.at(1).note, QStringLiteral("No faces found"));

        // Three rows are given but two change: row 0 has no areas already, so it emits no signal.
        // The note on row 1 disappears along with the change.
        list.setAreas({{1, areasNamed(u'x')}, {2, areasNamed(u'y')}, {0, {}}},
                      QStringLiteral("Copy Regions to Selected Rows"));
        QCOMPARE(list.undoStack().count(), 1);
        QCOMPARE(list.undoStack().undoText(), QStringLiteral("Copy Regions to Selected Rows"));
        QCOMPARE(areasByRow(list), QStringLiteral("-xy"));
        QVERIFY(list.at(1).note.isEmpty());
        QCOMPARE(changed.size(), 2);
        // Row 2 already holds these areas and row 9 does not exist; neither call may add to the
        // stack.
        list.setAreas(2, areasNamed(u'y'), QStringLiteral("Edit Regions"));
        list.setAreas(9, areasNamed(u'y'), QStringLiteral("Edit Regions"));
        QCOMPARE(list.undoStack().count(), 1);

        // Turns abc into cab without adding a step, so the undo below still reverts the areas
        // while their rows have changed places.
        list.movePicture(2, 0);
        changed.clear();
        list.undoStack().undo();
        QCOMPARE(areasByRow(list), QStringLiteral("---"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).first().toInt(), 2); // b, pushed down by the move
        QCOMPARE(changed.at(1).first().toInt(), 0); // c, moved to the top
        list.undoStack().redo();
        QCOMPARE(areasByRow(list), QStringLiteral("y-x"));
    }

    // The batch's outcome is one field; a failure shows on the row until
    // the marks are cleared, and the outcome stays.
    void outcomeSetAndCleared()
    {
        ImageListModel list;
        list.append(picture(QStringLiteral("/p/a.png")));
        list.append(picture(QStringLiteral("/p/b.png"), {20, 10}, QStringLiteral("damaged")));
        // Reads the tooltip as a view would. A failure takes precedence over a warning, and a
        // warning over the file name, which appears in column 0 alone.
        const auto tip = [&list](int row, int column) {
            return list.index(row, column).data(Qt::ToolTipRole).toString();
        };
        QCOMPARE(tip(0, 0), QStringLiteral("/p/a.png"));
        QCOMPARE(tip(0, 1), QString());
        QCOMPARE(tip(1, 2), QStringLiteral("damaged"));

        QSignalSpy repainted(&list, &QAbstractItemModel::dataChanged);
        list.setOutcome(0, {BatchOutcome::Stored, {}, false});
        QCOMPARE(list.at(0).outcome.kind, BatchOutcome::Stored);
        QCOMPARE(repainted.size(), 0); // nothing shown changed
        list.markFailed(1, QStringLiteral("the tool stopped"));
        QCOMPARE(repainted.size(), 1);
        // The signal must span the row from its first to its last column, because the failure
        // changes the tooltip in all three.
        QCOMPARE(repainted.first().at(0).toModelIndex(), list.index(1, 0));
        QCOMPARE(repainted.first().at(1).toModelIndex(), list.index(1, 2));
        QCOMPARE(list.failure(1), QStringLiteral("the tool stopped"));
        QCOMPARE(list.failure(0), QString());
        for (int column = 0; column < ImageListModel::ColumnCount; ++column)
            QCOMPARE(tip(1, column), QStringLiteral("the tool stopped"));

        // A move takes the outcome along.
        list.movePicture(1, 0);
        QCOMPARE(list.failure(0), QStringLiteral("the tool stopped"));
        // Clearing hides the failure from failure() and the tooltip, so the warning shows again,
        // while the outcome keeps its kind and reason.
        list.clearMarks();
        QCOMPARE(list.failure(0), QString());
        QCOMPARE(list.at(0).outcome.kind, BatchOutcome::Failed);
        QCOMPARE(list.at(0).outcome.reason, QStringLiteral("the tool stopped"));
        QCOMPARE(tip(0, 0), QStringLiteral("damaged"));
        QCOMPARE(list.at(1).outcome.kind, BatchOutcome::Stored);
        // An empty outcome resets the record to the default state, replacing the failure that
        // clearMarks left in place.
        list.setOutcome(0, {});
        QCOMPARE(list.at(0).outcome, BatchOutcome());
    }

    // The table the view shows: name, width and height, numbers to the
    // right, titles in the language installed.
    void readsAsTheListShowsIt()
    {
        ImageListModel list;
        list.append(picture(QStringLiteral("/p/caf\xE9.png"), {640, 480}));
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.columnCount(), 3);
        // The model is a flat table, so a valid parent index has no rows below it.
        QCOMPARE(list.rowCount(list.index(0, 0)), 0);
        QCOMPARE(list.index(0, 0).data().toString(), QStringLiteral("/p/caf\xE9.png"));
        QCOMPARE(list.index(0, 1).data().toString(), QStringLiteral("640"));
        QCOMPARE(list.index(0, 2).data().toString(), QStringLiteral("480"));
        QVERIFY(!list.index(0, 0).data(Qt::TextAlignmentRole).isValid());
        QCOMPARE(list.index(0, 2).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Image Files"));
        QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Width"));
        QCOMPARE(list.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Height"));
        QVERIFY(!list.headerData(0, Qt::Vertical).isValid());
        QCOMPARE(list.flags(list.index(0, 1)),
                 Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        QVERIFY(!list.index(1, 0).isValid());
        QVERIFY(!list.index(0, 3).isValid());
        // Reading a row out of range yields a record with an empty name, so callers need no bounds
        // check before at().
        QVERIFY(list.at(5).name.isEmpty());

        QSignalSpy titles(&list, &QAbstractItemModel::headerDataChanged);
        list.retranslate();
        QCOMPARE(titles.size(), 1);
        // The signal's arguments are orientation, first and last section, so this checks that the
        // titles are refreshed through the last column, 2.
        QCOMPARE(titles.first().at(2).toInt(), 2);
    }
};

// Runs the tests on a QCoreApplication, without a display, so nothing here may create widgets. The
// moc file included below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestImageListModel)
#include "tst_imagelistmodel.moc"
