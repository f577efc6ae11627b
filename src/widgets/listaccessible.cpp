/*
 * Presents the image list to assistive technology as a table whose cells are made on demand. A
 * factory gives Qt a ListAccessible for the list widget; it turns child numbers, row and column
 * pairs and screen points into model indexes, and finds or makes a ListCellAccessible for each.
 * Qt's accessibility cache holds the cells, while two hashes keep their ids so that repeated
 * questions get the same object. Model signals drop cells whose rows or columns have gone, and the
 * cells read their text, position and state from the view when asked.
 */
#include "listaccessible.h"

#include "imagelistwidget.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace widgets {

namespace {

// Qt offers this factory other objects too; null leaves those to the other factories.
QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<ImageListWidget *>(object))
        return new ListAccessible(list);
    return nullptr;
}

} // namespace

// The view must already have its model, since the signals are connected here and a model set later
// would not be watched. m_modelWatch is the connections' context object: it goes with this
// interface, which cuts the lambdas off before they could use a dead `this`.
ListAccessible::ListAccessible(QTreeView *view)
    : QAccessibleWidget(view, QAccessible::Tree), m_modelWatch(std::make_unique<QObject>())
{
    QAbstractItemModel *model = view->model();
    // rowsRemoved comes after the removal, when the indexes of the lost rows can be told by being
    // invalid.
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_modelWatch.get(),
                     [this] { forgetRemovedRows(); });
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, m_modelWatch.get(),
                     [this] { forgetAll(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, m_modelWatch.get(),
                     [this] { forgetAll(); });
}

ListAccessible::~ListAccessible()
{
    forgetAll();
}

void ListAccessible::install()
{
    // The static's initializer runs on the first call alone, so every list can call this from its
    // constructor.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

QTreeView *ListAccessible::view() const
{
    return static_cast<QTreeView *>(widget());
}

bool ListAccessible::hasHeader() const
{
    // The view numbers its cells after a header row, shown or not.
    return view()->header() != nullptr;
}

// The header row takes the first numbers. With three columns, row 2, column 1 is (2 + 1) * 3 + 1 =
// 10; child() undoes this: 10 - 3 = 7, then 7 / 3 = 2 and 7 % 3 = 1. The two must change together.
int ListAccessible::childNumber(const QModelIndex &index) const
{
    return (index.row() + (hasHeader() ? 1 : 0)) * columnCount() + index.column();
}

QAccessibleInterface *ListAccessible::cellFor(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Keyed by the model's item and not by row number, so a cell can stay with its item when rows
    // above it come or go. This needs a model that gives each row its own internal pointer; rows
    // sharing one would keep replacing each other's cells.
    const CellKey key{index.internalPointer(), index.column()};
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd()) {
        auto *cell = static_cast<ListCellAccessible *>(QAccessible::accessibleInterface(*found));
        if (cell != nullptr && cell->index() == index)
            return cell;
        // Another row's, whose item the model has reused.
        QAccessible::deleteAccessibleInterface(*found);
        m_cells.erase(found);
    }
    auto *cell = new ListCellAccessible(view(), index);
    // Registering hands the cell to Qt's cache, which owns it from here on; the hash keeps only
    // the id, and the cell must be removed through that id.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *ListAccessible::headerCell(int column) const
{
    if (const auto found = m_headers.constFind(column); found != m_headers.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *cell = new ListCellAccessible(view(), column);
    m_headers.insert(column, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// Sweeps all the cells instead of working from the removed range, as the keys hold no row numbers.
// An id that no longer leads to a cell is dropped as well. Header cells stay, since the columns
// are unchanged.
void ListAccessible::forgetRemovedRows()
{
    m_cells.removeIf([](const std::pair<const CellKey &, QAccessible::Id &> &entry) {
        auto *cell =
            static_cast<ListCellAccessible *>(QAccessible::accessibleInterface(entry.second));
        if (cell != nullptr && cell->index().isValid())
            return false;
        QAccessible::deleteAccessibleInterface(entry.second);
        return true;
    });
}

// The cached cells do not go with this object by themselves, so each is deleted by its id before
// the hashes that know the ids are emptied.
void ListAccessible::forgetAll()
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_headers))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
    m_headers.clear();
}

QAccessibleInterface *ListAccessible::child(int index) const
{
    const int columns = columnCount();
    // Without columns there is nothing to number, and the division below would be by zero.
    if (index < 0 || columns == 0)
        return nullptr;
    if (hasHeader()) {
        if (index < columns)
            return headerCell(index);
        index -= columns;
    }
    return cellFor(view()->model()->index(index / columns, index % columns, view()->rootIndex()));
}

int ListAccessible::childCount() const
{
    return (rowCount() + (hasHeader() ? 1 : 0)) * columnCount();
}

int ListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const ListCellAccessible *>(child);
    if (cell == nullptr || !cell->isValid())
        return -1;
    // A header cell's column is also its child number, because the header row is numbered first.
    return cell->isHeader() ? cell->columnIndex() : childNumber(cell->index());
}

QAccessibleInterface *ListAccessible::childAt(int x, int y) const
{
    // Assistive technology asks in screen coordinates, while indexAt() takes the viewport's. A
    // point on no item gives an invalid index, and so null.
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    return cellFor(view()->indexAt(at));
}

QAccessibleInterface *ListAccessible::focusChild() const
{
    return cellFor(view()->currentIndex());
}

void *ListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void *: the table interface is another base
    // class, whose address within the object can differ from `this`.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface *ListAccessible::cellAt(int row, int column) const
{
    return cellFor(view()->model()->index(row, column, view()->rootIndex()));
}

QString ListAccessible::columnDescription(int column) const
{
    return view()->model()->headerData(column, Qt::Horizontal).toString();
}

int ListAccessible::columnCount() const
{
    return view()->model()->columnCount(view()->rootIndex());
}

int ListAccessible::rowCount() const
{
    return view()->model()->rowCount(view()->rootIndex());
}

int ListAccessible::selectedCellCount() const
{
    // Counts cells, not rows: two selected rows of three columns make 6 here and 2 in
    // selectedRowCount().
    return int(view()->selectionModel()->selectedIndexes().size());
}

int ListAccessible::selectedRowCount() const
{
    return int(view()->selectionModel()->selectedRows().size());
}

QList<QAccessibleInterface *> ListAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
        cells << cellFor(index);
    return cells;
}

QList<int> ListAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : view()->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

bool ListAccessible::isRowSelected(int row) const
{
    return view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool ListAccessible::selectRow(int row)
{
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    // The selection model does not know the view's selection mode, so a view that allows no
    // selection has to be respected here.
    if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // Adds the whole row and leaves other selected rows as they are, as no Clear flag is given.
    view()->selectionModel()->select(index,
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool ListAccessible::unselectRow(int row)
{
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    if (!index.isValid())
        return false;
    view()->selectionModel()->select(index,
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

ListCellAccessible::ListCellAccessible(QTreeView *view, const QModelIndex &index)
    : m_view(view), m_index(index)
{
}

ListCellAccessible::ListCellAccessible(QTreeView *view, int headerColumn)
    : m_view(view), m_headerColumn(headerColumn)
{
}

// The view is tested first because a cell can be asked after the list has gone. A header cell has
// no model index to check; any other cell also needs its row to be still there.
bool ListCellAccessible::isValid() const
{
    return m_view && (isHeader() || m_index.isValid());
}

QWindow *ListCellAccessible::window() const
{
    // A cell is no widget and has no window of its own, so it answers with the list's.
    QAccessibleInterface *list = parent();
    return list ? list->window() : nullptr;
}

QAccessibleInterface *ListCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString ListCellAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    // A header cell has only a name, the column's title; every other kind of text is empty.
    if (isHeader())
        return type == QAccessible::Name
                   ? m_view->model()->headerData(m_headerColumn, Qt::Horizontal).toString()
                   : QString();
    // The role meant for accessibility wins when the model fills it; otherwise the text shown on
    // screen, or its tooltip, is used.
    const auto first = [this](int role, int otherwise) {
        const QString text = m_index.data(role).toString();
        return text.isEmpty() ? m_index.data(otherwise).toString() : text;
    };
    switch (type) {
    case QAccessible::Name:
        return first(Qt::AccessibleTextRole, Qt::DisplayRole);
    case QAccessible::Description:
        // A failed or damaged picture's reason, which sighted users read in
        // the tooltip beside its mark.
        return first(Qt::AccessibleDescriptionRole, Qt::ToolTipRole);
    default:
        return {};
    }
}

QRect ListCellAccessible::rect() const
{
    if (!isValid())
        return {};
    if (isHeader()) {
        // Section positions are relative to the header's own viewport, not the list's, so they are
        // mapped to the screen from there.
        const QHeaderView *header = m_view->header();
        const QRect section(header->sectionViewportPosition(m_headerColumn), 0,
                            header->sectionSize(m_headerColumn), header->height());
        return section.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    return m_view->visualRect(m_index).translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role ListCellAccessible::role() const
{
    return isHeader() ? QAccessible::ColumnHeader : QAccessible::TreeItem;
}

QAccessible::State ListCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid() || isHeader())
        return state;
    // Both rectangles are in screen coordinates. A viewport 200 pixels tall from y 100 ends at
    // 299, so a row starting at 300 counts as invisible and offscreen.
    const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
    state.invisible = !shown.intersects(rect());
    state.offscreen = state.invisible;
    const Qt::ItemFlags flags = m_index.flags();
    state.selectable = flags.testFlag(Qt::ItemIsSelectable);
    state.focusable = state.selectable;
    state.extSelectable =
        state.selectable && m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
    state.multiSelectable =
        state.selectable && m_view->selectionMode() == QAbstractItemView::MultiSelection;
    state.selected = isSelected();
    // The current index names one column as well as a row, so only one cell of the row has the
    // focus.
    state.focused = m_view->currentIndex() == m_index;
    state.editable = flags.testFlag(Qt::ItemIsEditable);
    return state;
}

void *ListCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    // Header cells offer no actions, since doAction() works on a row's selection.
    if (type == QAccessible::ActionInterface && !isHeader())
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool ListCellAccessible::isSelected() const
{
    return isValid() && !isHeader() && m_view->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface *> ListCellAccessible::columnHeaderCells() const
{
    const auto *list = dynamic_cast<const ListAccessible *>(parent());
    if (list == nullptr || isHeader() || !isValid())
        return {};
    // The list's child numbers below the column count are its header cells, so column 2 gets
    // child(2), the title above it.
    return {list->child(columnIndex())};
}

int ListCellAccessible::columnIndex() const
{
    return isHeader() ? m_headerColumn : m_index.column();
}

int ListCellAccessible::rowIndex() const
{
    // The header is no row of the table, although child numbers count it as one.
    return isHeader() ? -1 : m_index.row();
}

QStringList ListCellAccessible::actionNames() const
{
    return {toggleAction()};
}

void ListCellAccessible::doAction(const QString &name)
{
    // An unknown action name, or a cell whose row or view has gone, is ignored.
    if (name != toggleAction() || !isValid())
        return;
    // Toggling off deselects the whole row and leaves the current index alone. Toggling on goes
    // through the view, which also moves the keyboard's place there and applies its own selection
    // mode.
    if (isSelected())
        m_view->selectionModel()->select(m_index,
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    else
        m_view->setCurrentIndex(m_index);
}

} // namespace widgets
