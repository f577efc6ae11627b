#include "imagelistwidget.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace widgets {

namespace {

constexpr int Columns = 3;

void copyRow(const QTreeWidgetItem &from, QTreeWidgetItem &to)
{
    for (int column = 0; column < Columns; ++column) {
        to.setText(column, from.text(column));
        to.setIcon(column, from.icon(column));
        to.setToolTip(column, from.toolTip(column));
        to.setTextAlignment(column, Qt::Alignment(from.textAlignment(column)));
    }
}

} // namespace

ImageListWidget::ImageListWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

QString ImageListWidget::rowPath(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

QStringList ImageListWidget::paths() const
{
    QStringList result;
    for (int row = 0; row < rowCount(); ++row)
        result << rowPath(row);
    return result;
}

void ImageListWidget::addRow(const QString &path, QSize size, const QIcon &icon)
{
    auto *item =
        new QTreeWidgetItem({path, QString::number(size.width()), QString::number(size.height())});
    item->setIcon(0, icon);
    item->setToolTip(0, path);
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
    QTreeWidgetItem *a = topLevelItem(first);
    QTreeWidgetItem *b = topLevelItem(second);
    if (!a || !b)
        return;
    if (a != b) {
        QTreeWidgetItem scratch;
        copyRow(*a, scratch);
        copyRow(*b, *a);
        copyRow(scratch, *b);
    }
    a->setSelected(false);
    b->setSelected(true);
    scrollToItem(b);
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

void ImageListWidget::dropCurrentRowOn(int target)
{
    const int current = currentRow();
    if (current < 0 || target < 0 || target >= rowCount())
        return;
    QTreeWidgetItem *item = takeTopLevelItem(current);
    insertTopLevelItem(target > current ? target - 1 : target, item);
}

void ImageListWidget::removeSelectedRows()
{
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (topLevelItem(row)->isSelected())
            delete takeTopLevelItem(row);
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
        if (target.isValid())
            dropCurrentRowOn(target.row());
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
