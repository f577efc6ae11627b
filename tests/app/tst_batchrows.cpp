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
            list.addRow(QString::fromLatin1(name), {10, 8});
        BatchRows rows(*list.model());
        rows.begin();
        QCOMPARE(rows.untakenCount(), 4);
        QCOMPARE(taken(rows, list, 2), QStringList({"a", "b"}));

        const QStringList words = edit.split(u' ');
        if (words.size() == 2) {
            list.clearSelection();
            list.topLevelItem(words[1].toInt())->setSelected(true);
            if (words[0] == QStringLiteral("top"))
                list.moveCurrentToTop();
            else if (words[0] == QStringLiteral("down"))
                list.moveCurrentDown();
            else if (words[0] == QStringLiteral("bottom"))
                list.moveCurrentToBottom();
            else
                list.removeSelectedRows();
        }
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
        list.addRow(QStringLiteral("e"), {10, 8});
        QCOMPARE(rows.untakenCount(), 1);
        QCOMPARE(taken(rows, list, 1), QStringList{"e"});
        QCOMPARE(list.rowPath(rows.rowOf(int(rest.size()) + 2)), QStringLiteral("e"));
    }

    void aNewBatchTakesEveryRowAgain()
    {
        widgets::ImageListWidget list;
        list.addRow(QStringLiteral("a"), {10, 8});
        list.addRow(QStringLiteral("b"), {12, 9});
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
};

QTEST_MAIN(TestBatchRows)
#include "tst_batchrows.moc"
