#include "platform/filenames.h"
#include "widgets/imagelistwidget.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>

using widgets::ImageListWidget;

// The regions a row carries: kept with the row wherever it goes, changed
// and taken back as steps of the list's undo stack, shown by a mark.
class TestImageListAreas : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImageListWidget> m_list;

    // What a hovering mouse at `at` in the viewport is told.
    QString toolTipAt(QPoint at)
    {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, m_list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_list->viewport(), &help);
        return QToolTip::text();
    }

private Q_SLOTS:
    void init()
    {
        m_list = std::make_unique<ImageListWidget>();
        for (int i = 0; i < 4; ++i)
            m_list->addRow(platform::FileName(QStringLiteral("/pictures/%1.png").arg(i)),
                           QSize(400 + i, 300));
        m_list->resize(500, 300);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

    void areasFollowTheirRow()
    {
        const QList<QRect> areas{QRect(10, 20, 30, 40), QRect(100, 100, 5, 5)};
        QSignalSpy changed(m_list.get(), &ImageListWidget::areasChanged);
        m_list->setRowAreas(0, areas, QStringLiteral("Edit Regions"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 0);
        QCOMPARE(m_list->rowAreas(0), areas);

        m_list->swapRows(0, 1);
        QCOMPARE(m_list->rowAreas(1), areas);
        QVERIFY(m_list->rowAreas(0).isEmpty());
        m_list->moveRow(1, 3);
        QCOMPARE(m_list->rowPath(3), QStringLiteral("/pictures/0.png"));
        QCOMPARE(m_list->rowAreas(3), areas);
        m_list->clearSelection();
        m_list->setRowSelected(3, true);
        m_list->dropCurrentRowOn(0);
        QCOMPARE(m_list->rowAreas(0), areas);

        // Removed, and brought back by undo with its areas.
        m_list->removeRows({0, 2}, QStringLiteral("Delete Selected"));
        QCOMPARE(m_list->rowCount(), 2);
        m_list->undoStack().undo();
        QCOMPARE(m_list->rowPath(0), QStringLiteral("/pictures/0.png"));
        QCOMPARE(m_list->rowAreas(0), areas);
        // The edit itself, taken back where the row is now, and done again.
        changed.clear();
        m_list->undoStack().undo();
        QVERIFY(m_list->rowAreas(0).isEmpty());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 0);
        m_list->undoStack().redo();
        QCOMPARE(m_list->rowAreas(0), areas);
    }

    // Several rows change in one step; a change to what a row already has
    // is no step.
    void severalRowsInOneStep()
    {
        const QList<QRect> a{QRect(0, 0, 10, 10)};
        const QList<QRect> b{QRect(5, 5, 10, 10)};
        m_list->setRowsAreas({{1, a}, {2, b}}, QStringLiteral("Copy Regions to Selected Rows"));
        QCOMPARE(m_list->undoStack().count(), 1);
        QCOMPARE(m_list->undoStack().undoText(), QStringLiteral("Copy Regions to Selected Rows"));
        m_list->setRowAreas(1, a, QStringLiteral("Edit Regions"));
        QCOMPARE(m_list->undoStack().count(), 1);
        m_list->undoStack().undo();
        QVERIFY(m_list->rowAreas(1).isEmpty());
        QVERIFY(m_list->rowAreas(2).isEmpty());
    }

    void theMarkSaysWhatTheRowHas()
    {
        m_list->setRowAreas(0, {QRect(0, 0, 10, 10)}, QStringLiteral("Edit Regions"));
        m_list->setRowAreas(1, {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)},
                            QStringLiteral("Edit Regions"));
        m_list->setRowNote(2, QStringLiteral("No faces found"));
        m_list->markFailed(1, QStringLiteral("the tool stopped"));
        QCOMPARE(m_list->markText(0), QStringLiteral("1 region"));
        QCOMPARE(m_list->markText(1), QStringLiteral("2 regions"));
        QCOMPARE(m_list->markText(2), QStringLiteral("No faces found"));
        QVERIFY(m_list->markText(3).isEmpty());
        QVERIFY(m_list->markRect(3).isEmpty());

        const QFontMetrics metrics = m_list->fontMetrics();
        for (int row = 0; row < 3; ++row) {
            const QRect mark = m_list->markRect(row);
            const QRect cell = m_list->visualRect(m_list->model()->index(row, 0));
            // As tall as a line of the list's text, at the end of the name.
            QVERIFY(cell.contains(mark));
            QCOMPARE(mark.height(), std::min(metrics.height(), cell.height()));
            QVERIFY(mark.right() > cell.center().x());
            QCOMPARE(toolTipAt(mark.center()), m_list->markText(row));
        }
        // The rest of a failed row still says why it failed.
        const QRect failedCell = m_list->visualRect(m_list->model()->index(1, 1));
        QCOMPARE(toolTipAt(failedCell.center()), QStringLiteral("the tool stopped"));

        // New areas end the note; the mark follows a larger font.
        m_list->setRowAreas(2, {QRect(1, 1, 5, 5)}, QStringLiteral("Edit Regions"));
        QCOMPARE(m_list->markText(2), QStringLiteral("1 region"));
        QFont larger = m_list->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        m_list->setFont(larger);
        QCOMPARE(m_list->markRect(0).height(),
                 std::min(m_list->fontMetrics().height(),
                          m_list->visualRect(m_list->model()->index(0, 0)).height()));
        QVERIFY(m_list->markRect(0).height() > metrics.height());
    }
};

QTEST_MAIN(TestImageListAreas)
#include "tst_imagelistareas.moc"
