#include "imagelistwidget.h"

#include "listaccessible.h"

#include "platform/filenames.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace widgets {

namespace {

// Why the row's image failed, why only part of the picture can be read,
// and the picture's size.
constexpr int FailureRole = Qt::UserRole;
constexpr int WarningRole = Qt::UserRole + 1;
constexpr int SizeRole = Qt::UserRole + 2;
// The file's name (a platform::FileName): the text shows it as the user
// knows it, the path that opens it may be a link.
constexpr int NameRole = Qt::UserRole + 3;
constexpr int FolderRole = Qt::UserRole + 4;
static_assert(FolderRole < ImageListWidget::FirstFreeRole);

// The rows the list always has room for, and the width of its size columns
// as designed at the desktop's usual font.
constexpr int RowsShownAtLeast = 5;
constexpr int DesignedSizeColumn = 50;
// Letters of a path the list always has room for: a file's name.
constexpr int PathLettersShownAtLeast = 14;

} // namespace

ImageListWidget::ImageListWidget(QWidget *parent) : QTreeWidget(parent)
{
    ListAccessible::install();
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    // Row icons come from the desktop's icon theme through the provider.
    setIconSize(QSize(16, 16));
    // Long paths lose their start, never the file's name.
    setTextElideMode(Qt::ElideLeft);
    // The width and height columns keep their size; the path takes the rest.
    header()->setStretchLastSection(false);
    header()->setDefaultSectionSize(50);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    connect(header(), &QHeaderView::sectionCountChanged, this, [this](int, int count) {
        if (count > 0)
            header()->setSectionResizeMode(0, QHeaderView::Stretch);
        fitSizeColumns();
    });
    // The titles come, and change, with the language.
    connect(model(), &QAbstractItemModel::headerDataChanged, this,
            &ImageListWidget::fitSizeColumns);
}

QSize ImageListWidget::minimumSizeHint() const
{
    const QSize least = QTreeWidget::minimumSizeHint();
    const int rows =
        header()->sizeHint().height() + RowsShownAtLeast * rowHeight() + 2 * frameWidth();
    // The path's column: its icon, the letters, and the cell's margins.
    int columns = iconSize().width() + 2 * cellMargins() +
                  PathLettersShownAtLeast * fontMetrics().averageCharWidth() +
                  verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    for (int column = 1; column < header()->count(); ++column)
        columns += header()->sectionSize(column);
    return {std::max(least.width(), columns), std::max(least.height(), rows)};
}

int ImageListWidget::rowHeight() const
{
    // What the delegate asks of the style for a row with an icon and a line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("Ag");
    option.decorationSize = iconSize();
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
}

int ImageListWidget::cellMargins() const
{
    // As the style lays out an item's text.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
}

void ImageListWidget::fitSizeColumns()
{
    const int number = fontMetrics().horizontalAdvance(QStringLiteral("00000")) + cellMargins();
    for (int column = 1; column < header()->count(); ++column)
        header()->resizeSection(
            column, std::max({DesignedSizeColumn, number, header()->sectionSizeHint(column)}));
    updateGeometry();
}

void ImageListWidget::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitSizeColumns();
}

platform::FileName ImageListWidget::rowName(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, NameRole).value<platform::FileName>() : platform::FileName();
}

QString ImageListWidget::rowPath(int row) const
{
    return rowName(row).openable();
}

QStringList ImageListWidget::paths() const
{
    QStringList result;
    for (int row = 0; row < rowCount(); ++row)
        result << rowPath(row);
    return result;
}

QIcon ImageListWidget::fileIcon(const QString &path)
{
    // Icons depend on the type alone; asking the provider once per type
    // keeps adding a large folder as fast as decoding it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    auto found = m_iconsBySuffix.constFind(suffix);
    if (found == m_iconsBySuffix.cend())
        found = m_iconsBySuffix.insert(suffix, m_iconProvider.icon(QFileInfo(path)));
    return *found;
}

void ImageListWidget::showOwnLook(QTreeWidgetItem *item)
{
    const QString warning = item->data(0, WarningRole).toString();
    item->setIcon(0, warning.isEmpty() ? fileIcon(item->text(0))
                                       : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    for (int column = 0; column < columnCount(); ++column) {
        const QString path = column == 0 ? item->text(0) : QString();
        item->setToolTip(column, warning.isEmpty() ? path : warning);
    }
}

void ImageListWidget::setRowFolder(int row, const QString &folder)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setData(0, FolderRole, folder);
}

QString ImageListWidget::rowFolder(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, FolderRole).toString() : QString();
}

void ImageListWidget::addRow(const platform::FileName &name, QSize size, const QString &warning)
{
    auto *item = new QTreeWidgetItem(
        {name.shown(), QString::number(size.width()), QString::number(size.height())});
    item->setData(0, NameRole, QVariant::fromValue(name));
    if (!warning.isEmpty())
        item->setData(0, WarningRole, warning);
    item->setData(0, SizeRole, size);
    showOwnLook(item);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
}

int ImageListWidget::currentRow() const
{
    int lowest = -1;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        if (lowest < 0 || index.row() < lowest)
            lowest = index.row();
    }
    return lowest;
}

void ImageListWidget::swapRows(int first, int second)
{
    if (!topLevelItem(first) || !topLevelItem(second))
        return;
    if (first != second) {
        // The items themselves change places, with everything they carry.
        const int low = qMin(first, second);
        const int high = qMax(first, second);
        QTreeWidgetItem *highItem = takeTopLevelItem(high);
        QTreeWidgetItem *lowItem = takeTopLevelItem(low);
        insertTopLevelItem(low, highItem);
        insertTopLevelItem(high, lowItem);
    }
    topLevelItem(first)->setSelected(false);
    topLevelItem(second)->setSelected(true);
    scrollToItem(topLevelItem(second));
}

void ImageListWidget::moveRow(int from, int to)
{
    if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount())
        return;
    // Taking the row out drops its selection, as a copy would not carry it.
    QTreeWidgetItem *item = takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    item->setSelected(true);
    scrollToItem(item);
}

void ImageListWidget::moveCurrentUp()
{
    if (const int row = currentRow(); row >= 0) {
        swapRows(row, row == 0 ? 0 : row - 1);
        Q_EMIT rowsReordered();
    }
}

void ImageListWidget::moveCurrentDown()
{
    if (const int row = currentRow(); row >= 0) {
        swapRows(row, row == rowCount() - 1 ? row : row + 1);
        Q_EMIT rowsReordered();
    }
}

void ImageListWidget::moveCurrentToTop()
{
    if (const int row = currentRow(); row >= 0) {
        moveRow(row, 0);
        Q_EMIT rowsReordered();
    }
}

void ImageListWidget::moveCurrentToBottom()
{
    if (const int row = currentRow(); row >= 0) {
        moveRow(row, rowCount() - 1);
        Q_EMIT rowsReordered();
    }
}

void ImageListWidget::dropCurrentRowOn(int target)
{
    const int current = currentRow();
    if (current < 0 || target < 0 || target >= rowCount())
        return;
    QTreeWidgetItem *item = takeTopLevelItem(current);
    insertTopLevelItem(target > current ? target - 1 : target, item);
}

namespace {

// Rows taken out of the list, kept (and owned) until the step is undone.
class RemoveRowsStep : public QUndoCommand
{
public:
    RemoveRowsStep(QTreeWidget &list, QList<int> rows, const QString &step)
        : QUndoCommand(step), m_list(list), m_rows(std::move(rows))
    {
        std::sort(m_rows.begin(), m_rows.end());
        m_rows.erase(std::unique(m_rows.begin(), m_rows.end()), m_rows.end());
    }
    ~RemoveRowsStep() override { qDeleteAll(m_taken); }
    Q_DISABLE_COPY_MOVE(RemoveRowsStep)

    void redo() override
    {
        m_taken.clear();
        for (auto row = m_rows.crbegin(); row != m_rows.crend(); ++row)
            m_taken.prepend(m_list.takeTopLevelItem(*row));
    }

    void undo() override
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_list.insertTopLevelItem(std::min(m_rows.at(i), m_list.topLevelItemCount()),
                                      m_taken.at(i));
        m_taken.clear();
    }

private:
    QTreeWidget &m_list;
    QList<int> m_rows;                // ascending
    QList<QTreeWidgetItem *> m_taken; // while removed, in the order of m_rows
};

} // namespace

void ImageListWidget::removeRows(const QList<int> &rows, const QString &step)
{
    QList<int> present;
    for (const int row : rows) {
        if (row >= 0 && row < rowCount())
            present << row;
    }
    if (!present.isEmpty())
        m_undoStack.push(new RemoveRowsStep(*this, present, step));
}

void ImageListWidget::removeSelectedRows(const QString &step)
{
    QList<int> selected;
    for (int row = 0; row < rowCount(); ++row) {
        if (topLevelItem(row)->isSelected())
            selected << row;
    }
    removeRows(selected, step);
}

void ImageListWidget::removeAllRows(const QString &step)
{
    QList<int> all;
    for (int row = 0; row < rowCount(); ++row)
        all << row;
    removeRows(all, step);
}

void ImageListWidget::markFailed(int row, const QString &reason)
{
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    item->setData(0, FailureRole, reason);
    for (int column = 0; column < columnCount(); ++column) {
        item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(column, reason);
    }
    item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

QString ImageListWidget::failure(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, FailureRole).toString() : QString();
}

QString ImageListWidget::warning(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, WarningRole).toString() : QString();
}

QSize ImageListWidget::imageSize(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, SizeRole).toSize() : QSize();
}

void ImageListWidget::clearMarks()
{
    for (int row = 0; row < rowCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->data(0, FailureRole).isNull())
            continue;
        item->setData(0, FailureRole, {});
        for (int column = 0; column < columnCount(); ++column)
            item->setData(column, Qt::ForegroundRole, {});
        showOwnLook(item);
    }
}

bool ImageListWidget::isOwnDrag(const QDropEvent *event) const
{
    return event->source() == this;
}

bool ImageListWidget::isWelcome(const QDropEvent *event) const
{
    // Rows moved within the list, or files and folders from outside.
    return isOwnDrag(event) || event->mimeData()->hasUrls();
}

void ImageListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (isWelcome(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (isWelcome(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageListWidget::dropEvent(QDropEvent *event)
{
    if (isOwnDrag(event)) {
        const QModelIndex target = indexAt(event->position().toPoint());
        if (target.isValid()) {
            dropCurrentRowOn(target.row());
            Q_EMIT rowsReordered();
        }
        // The move is done here; the drag source must not delete anything.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        Q_EMIT filesDropped(event->mimeData()->urls());
        return;
    }
    event->ignore();
}

void ImageListWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        Q_EMIT deleteKeyPressed();
    QTreeWidget::keyPressEvent(event);
}

} // namespace widgets
