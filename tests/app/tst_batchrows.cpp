#include "app/batchrows.h"
#include "widgets/imagelistwidget.h"

#include <QTest>

using app::BatchRows;

// The batch's marks live in the list's rows: whatever the user does to the
// list meanwhile, each row is taken once and a failure finds its row.
class TestBatchRows : public QObject
{
    Q_OBJECT

    static QStringList taken(BatchRows &rows, const widgets::ImageListWidget &list, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << list.rowPath(rows.takeNext());
        return paths;
    }

    // "top N", "down N", "bottom N" or "remove N" on row N, as the user
    // does it: the row selected, then the button or the key; "" does nothing.
    static void applyEdit(widgets::ImageListWidget &list, const QString &edit)
    {
        const QStringList words = edit.split(u' ');
        if (words.size() != 2)
            return;
        list.clearSelection();
        list.setRowSelected(words[1].toInt(), true);
        if (words[0] == QStringLiteral("top"))
            list.moveCurrentToTop();
        else if (words[0] == QStringLiteral("down"))
            list.moveCurrentDown();
        else if (words[0] == QStringLiteral("bottom"))
            list.moveCurrentToBottom();
        else
            list.removeSelectedRows(QStringLiteral("Delete Selected"));
    }

private Q_SLOTS:
    void followsTheRowsThroughEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("rest");  // taken after the edit, in order
        QTest::addColumn<QString>("secondRow"); // where image 1 ("b") is then
        // Rows a, b, c, d; a and b are taken before the edit.
        QTest::newRow("nothing") << "" << QStringList{"c", "d"} << "b";
        QTest::newRow("move the last row to the top") << "top 3" << QStringList{"d", "c"} << "b";
        QTest::newRow("move a taken row down") << "down 1" << QStringList{"c", "d"} << "b";
        QTest::newRow("move a taken row to the bottom")
            << "bottom 0" << QStringList{"c", "d"} << "b";
        QTest::newRow("remove a taken row") << "remove 1" << QStringList{"c", "d"} << "";
        QTest::newRow("remove a row not taken") << "remove 2" << QStringList{"d"} << "b";
    }

    void followsTheRowsThroughEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, rest);
        QFETCH(QString, secondRow);
        widgets::ImageListWidget list;
        for (const char *name : {"a", "b", "c", "d"})
            list.addRow(platform::FileName(QString::fromLatin1(name)), {10, 8});
        BatchRows rows(*list.model());
        rows.begin();
        QCOMPARE(rows.untakenCount(), 4);
        QCOMPARE(taken(rows, list, 2), QStringList({"a", "b"}));

        applyEdit(list, edit);
        QCOMPARE(rows.untakenCount(), rest.size());
        QCOMPARE(taken(rows, list, int(rest.size())), rest);
        QCOMPARE(rows.takeNext(), -1);
        QCOMPARE(rows.untakenCount(), 0);
        QCOMPARE(list.rowPath(rows.rowOf(1)), secondRow);
        QCOMPARE(list.rowPath(rows.rowOf(0)), QStringLiteral("a"));
        for (int image = 0; image < rest.size() + 2; ++image) {
            if (const int row = rows.rowOf(image); row >= 0)
                QCOMPARE(rows.imageAt(row), image);
        }

        // Rows added afterwards are the batch's too.
        list.addRow(platform::FileName(QStringLiteral("e")), {10, 8});
        QCOMPARE(rows.untakenCount(), 1);
        QCOMPARE(taken(rows, list, 1), QStringList{"e"});
        QCOMPARE(list.rowPath(rows.rowOf(int(rest.size()) + 2)), QStringLiteral("e"));
    }

    void aNewBatchTakesEveryRowAgain()
    {
        widgets::ImageListWidget list;
        list.addRow(platform::FileName(QStringLiteral("a")), {10, 8});
        list.addRow(platform::FileName(QStringLiteral("b")), {12, 9});
        BatchRows rows(*list.model());
        rows.begin();
        QCOMPARE(taken(rows, list, 2), QStringList({"a", "b"}));
        rows.begin();
        QCOMPARE(rows.untakenCount(), 2);
        QCOMPARE(rows.rowOf(0), -1);
        QCOMPARE(taken(rows, list, 1), QStringList{"a"});
        QCOMPARE(rows.rowOf(0), 0);
        QCOMPARE(rows.rowOf(1), -1);
        // A row keeps the last batch's mark only while that batch is the
        // current one.
        QCOMPARE(rows.imageAt(0), 0);
        QCOMPARE(rows.imageAt(1), -1);
        QCOMPARE(list.imageSize(1), QSize(12, 9));
    }

    // Rows a to e; a batch takes them all, b and d fail, the rest are
    // stored. An edit, then the failed rows again: only those are taken,
    // wherever they went, and not a row added meanwhile.
    void failedRowsAgain_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("again");  // taken by the second batch, in order
        QTest::addColumn<QStringList>("stored"); // after the second batch, where d is stored
        QTest::newRow("nothing") << "" << QStringList{"b", "d"} << QStringList{"a", "c", "d", "e"};
        QTest::newRow("d moved to the top")
            << "top 3" << QStringList{"d", "b"} << QStringList{"d", "a", "c", "e"};
        QTest::newRow("b removed")
            << "remove 1" << QStringList{"d"} << QStringList{"a", "c", "d", "e"};
        QTest::newRow("a stored row removed")
            << "remove 0" << QStringList{"b", "d"} << QStringList{"c", "d", "e"};
    }

    void failedRowsAgain()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, again);
        QFETCH(QStringList, stored);
        widgets::ImageListWidget list;
        for (const char *name : {"a", "b", "c", "d", "e"})
            list.addRow(platform::FileName(QString::fromLatin1(name)), {10, 8});
        BatchRows rows(*list.model());
        rows.begin();
        QCOMPARE(taken(rows, list, 5), QStringList({"a", "b", "c", "d", "e"}));
        for (int image = 0; image < 5; ++image)
            rows.setOutcome(image, image != 1 && image != 3);
        const auto paths = [&list](const QList<int> &rowNumbers) {
            QStringList named;
            for (const int row : rowNumbers)
                named << list.rowPath(row);
            return named;
        };
        QCOMPARE(paths(rows.failedRows()), QStringList({"b", "d"}));

        applyEdit(list, edit);
        rows.beginWithFailed();
        list.addRow(platform::FileName(QStringLiteral("f")), {10, 8});
        QCOMPARE(rows.untakenCount(), again.size());
        QCOMPARE(taken(rows, list, int(again.size())), again);
        QCOMPARE(rows.takeNext(), -1);
        // d is stored this time; b (if still there) fails again.
        rows.setOutcome(again.indexOf(QStringLiteral("d")), true);
        if (again.contains(QStringLiteral("b")))
            rows.setOutcome(again.indexOf(QStringLiteral("b")), false);
        QCOMPARE(paths(rows.storedRows()), stored);
        QCOMPARE(paths(rows.failedRows()),
                 again.contains(QStringLiteral("b")) ? QStringList{"b"} : QStringList{});

        // A new batch of every row forgets what became of them before.
        rows.begin();
        QVERIFY(rows.storedRows().isEmpty());
        QVERIFY(rows.failedRows().isEmpty());
    }

    // What became of a row is its record's outcome: a failure's mark,
    // cleared when the list changes, leaves the row among the failed ones,
    // and a skipped row is neither stored nor failed.
    void outcomesStayWithTheRecords()
    {
        imagelist::ImageListModel list;
        for (const char *name : {"a", "b", "c"}) {
            imagelist::ListedPicture picture;
            picture.name = platform::FileName(QString::fromLatin1(name));
            list.append(picture);
        }
        BatchRows rows(list);
        rows.begin();
        QCOMPARE(rows.takeNext(), 0);
        QCOMPARE(rows.takeNext(), 1);
        QCOMPARE(rows.takeNext(), 2);
        rows.setOutcome(0, false);
        list.markFailed(rows.rowOf(0), QStringLiteral("broken"));
        rows.setOutcome(1, {imagelist::BatchOutcome::Skipped, {}, false});
        rows.setOutcome(2, true);
        QCOMPARE(list.failure(0), QStringLiteral("broken"));
        list.movePicture(0, 2);
        list.clearMarks();
        QCOMPARE(list.failure(2), QString());
        QCOMPARE(rows.failedRows(), QList<int>{2});
        QCOMPARE(rows.storedRows(), QList<int>{1});
        QCOMPARE(rows.imageAt(0), 1);
        QCOMPARE(list.at(0).outcome.kind, imagelist::BatchOutcome::Skipped);

        // Taken again, a row starts with no outcome.
        rows.beginWithFailed();
        QCOMPARE(rows.untakenCount(), 1);
        QCOMPARE(rows.takeNext(), 2);
        QVERIFY(rows.failedRows().isEmpty());
        QCOMPARE(rows.storedRows(), QList<int>{1});
        QCOMPARE(rows.rowOf(0), 2);
        QCOMPARE(rows.rowOf(1), -1);
    }

    // Rows a to e, then a table of removals, moves and undos: each undo
    // brings back the rows of the last removal in their places, marks and
    // all.
    void undoBringsRowsBack_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("delete two, undo")
            << QStringList{"delete 1 3", "undo"} << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("clear, undo")
            << QStringList{"clear", "undo"} << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("two deletions, one undo")
            << QStringList{"delete 0", "delete 0", "undo"} << QStringList{"b", "c", "d", "e"};
        QTest::newRow("two deletions, two undos")
            << QStringList{"delete 0", "delete 3", "undo", "undo"}
            << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("delete, move, undo")
            << QStringList{"delete 1", "top 3", "undo"} << QStringList{"e", "b", "a", "c", "d"};
        QTest::newRow("delete the last rows, clear, undo twice")
            << QStringList{"delete 3 4", "clear", "undo", "undo"}
            << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("delete, add, undo") << QStringList{"delete 0", "add f", "undo"}
                                           << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("undo with nothing removed")
            << QStringList{"undo"} << QStringList{"a", "b", "c", "d", "e"};
    }

    void undoBringsRowsBack()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, rows);
        widgets::ImageListWidget list;
        for (const char *name : {"a", "b", "c", "d", "e"})
            list.addRow(platform::FileName(QString::fromLatin1(name)), {10, 8});
        list.markFailed(1, QStringLiteral("broken"));
        for (const QString &edit : edits) {
            QStringList words = edit.split(u' ');
            const QString command = words.takeFirst();
            if (command == QStringLiteral("delete")) {
                QList<int> numbers;
                for (const QString &word : words)
                    numbers << word.toInt();
                list.removeRows(numbers, command);
            } else if (command == QStringLiteral("clear")) {
                list.removeAllRows(command);
            } else if (command == QStringLiteral("top")) {
                list.clearSelection();
                list.setRowSelected(words.first().toInt(), true);
                list.moveCurrentToTop();
            } else if (command == QStringLiteral("add")) {
                list.addRow(platform::FileName(words.first()), {10, 8});
            } else {
                list.undoStack().undo();
            }
        }
        QCOMPARE(list.paths(), rows);
        const int b = int(rows.indexOf(QStringLiteral("b")));
        if (b >= 0)
            QCOMPARE(list.failure(b), QStringLiteral("broken"));
    }
};

QTEST_MAIN(TestBatchRows)
#include "tst_batchrows.moc"
