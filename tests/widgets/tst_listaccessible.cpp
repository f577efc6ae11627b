#include "widgets/imagelistwidget.h"
#include "widgets/listaccessible.h"

#include <QAccessible>
#include <QTest>

#include <memory>

using widgets::ImageListWidget;

// The image list as a screen reader reads it, again and again while rows
// come and go.
class TestListAccessible : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImageListWidget> m_list;

    QAccessibleInterface *list() const
    {
        return QAccessible::queryAccessibleInterface(m_list.get());
    }
    QAccessibleInterface *cell(int row, int column) const
    {
        return list()->tableInterface()->cellAt(row, column);
    }

private Q_SLOTS:
    void init()
    {
        m_list = std::make_unique<ImageListWidget>();
        for (int i = 0; i < 5; ++i)
            m_list->addRow(platform::FileName(QStringLiteral("/pictures/%1.png").arg(i)),
                           QSize(40 + i, 30),
                           i == 3 ? QStringLiteral("only part can be read") : QString());
        m_list->resize(400, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

    void cleanup() { m_list.reset(); }

    void readsAsATree()
    {
        QAccessibleInterface *tree = list();
        QCOMPARE(tree->role(), QAccessible::Tree);
        QCOMPARE(tree->childCount(), (1 + 5) * 3);
        // The header row first, then the rows' cells.
        QCOMPARE(tree->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(tree->child(0)->text(QAccessible::Name), QStringLiteral("Image Files"));
        QAccessibleInterface *path = tree->child(3 * 3);
        QCOMPARE(path->role(), QAccessible::TreeItem);
        QCOMPARE(path->text(QAccessible::Name), QStringLiteral("/pictures/2.png"));
        QCOMPARE(tree->child(3 * 3 + 1)->text(QAccessible::Name), QStringLiteral("42"));
        QCOMPARE(tree->indexOfChild(path), 3 * 3);
        QCOMPARE(path->parent(), tree);
        // A damaged picture's reason is read with its row.
        QCOMPARE(cell(3, 0)->text(QAccessible::Description),
                 QStringLiteral("only part can be read"));
        QVERIFY(m_list->rowRect(2).isValid());
        QCOMPARE(path->rect().center(),
                 m_list->viewport()->mapToGlobal(
                     m_list->visualRect(m_list->model()->index(2, 0)).center()));
    }

    // A cell read again is the cell read before: reading the list through
    // any number of times adds nothing.
    void aCellIsMadeOnce()
    {
        QAccessibleInterface *tree = list();
        QList<QAccessible::Id> first;
        for (int i = 0; i < tree->childCount(); ++i)
            first << QAccessible::uniqueId(tree->child(i));
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < tree->childCount(); ++i)
                QCOMPARE(QAccessible::uniqueId(tree->child(i)), first[i]);
        }
    }

    // The cells of a removed row go with it; the others stay and are
    // numbered anew.
    void removedRowsTakeTheirCells()
    {
        const QAccessible::Id gone = QAccessible::uniqueId(cell(1, 0));
        QAccessibleInterface *below = cell(3, 0);
        const QAccessible::Id belowId = QAccessible::uniqueId(below);
        m_list->removeRows({1}, QStringLiteral("Delete Selected"));
        QCOMPARE(QAccessible::accessibleInterface(gone), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(belowId), below);
        QCOMPARE(below->tableCellInterface()->rowIndex(), 2);
        QCOMPARE(list()->indexOfChild(below), (1 + 2) * 3);
        QCOMPARE(cell(2, 0), below);
        QCOMPARE(list()->childCount(), (1 + 4) * 3);

        // A row moved reads as its new place.
        m_list->moveRow(2, 0);
        QCOMPARE(cell(0, 0)->text(QAccessible::Name), QStringLiteral("/pictures/3.png"));
        QCOMPARE(cell(0, 0)->tableCellInterface()->rowIndex(), 0);
        QCOMPARE(cell(1, 0)->text(QAccessible::Name), QStringLiteral("/pictures/0.png"));

        // Cleared: nothing is kept.
        const QAccessible::Id kept = QAccessible::uniqueId(cell(0, 1));
        m_list->removeAllRows(QStringLiteral("Clear"));
        QCOMPARE(QAccessible::accessibleInterface(kept), nullptr);
        QCOMPARE(list()->childCount(), 3);
    }

    // The current row's cell is the one in focus.
    void theCurrentCellHasTheFocus()
    {
        m_list->setCurrentIndex(m_list->model()->index(4, 1));
        QAccessibleInterface *focused = list()->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused, cell(4, 1));
        QVERIFY(focused->state().focused);
        QVERIFY(focused->state().selected);
        QVERIFY(!cell(3, 1)->state().selected);
    }
};

QTEST_MAIN(TestListAccessible)
#include "tst_listaccessible.moc"
