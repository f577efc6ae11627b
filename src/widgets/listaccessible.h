#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <memory>

namespace widgets {

// A flat tree view (rows of columns, no children) as assistive technology
// reads it: a tree whose children are the column headers, then the cells
// row by row, numbered as the view numbers them in its events.
//
// Qt's own interface for tree views makes a new object for a cell each time
// the cell is read and keeps it until the program ends, so a screen reader
// reading a long list through, again and again as rows come and go, grows
// the program without end. Here a cell read is kept while its row is in
// the model and answered from then on; a removed row's cells go with it.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(QTreeView *view);
    ~ListAccessible() override;

    // Makes every ImageListWidget read through this class.
    static void install();

    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Table
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetRemovedRows(); }

    // The number the view gives a cell in its events.
    int childNumber(const QModelIndex &index) const;

private:
    QTreeView *view() const;
    bool hasHeader() const;
    QAccessibleInterface *cellFor(const QModelIndex &index) const;
    QAccessibleInterface *headerCell(int column) const;
    void forgetRemovedRows();
    void forgetAll();

    // Cells by the item they show: the model's pointer for its row, which
    // stays when the row moves, and the column.
    using CellKey = std::pair<const void *, int>;
    mutable QHash<CellKey, QAccessible::Id> m_cells;
    mutable QHash<int, QAccessible::Id> m_headers;
    std::unique_ptr<QObject> m_modelWatch;
};

// One cell, or a column header when its index is invalid and `column` set.
class ListCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    ListCellAccessible(QTreeView *view, const QModelIndex &index);
    ListCellAccessible(QTreeView *view, int headerColumn);

    const QPersistentModelIndex &index() const { return m_index; }
    bool isHeader() const { return m_headerColumn >= 0; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Table cell
    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Action: choosing the cell's row
    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTreeView> m_view;
    QPersistentModelIndex m_index;
    int m_headerColumn = -1;
};

} // namespace widgets
