#include "imagelistwidget.h"

#include "listaccessible.h"

#include "platform/filenames.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>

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
// The parts to pixelate (QList<QRect>) and a remark on the row.
constexpr int AreasRole = Qt::UserRole + 5;
constexpr int NoteRole = Qt::UserRole + 6;
static_assert(NoteRole < ImageListWidget::FirstFreeRole);

// The rows the list always has room for, and the width of its size columns
// as designed at the desktop's usual font.
constexpr int RowsShownAtLeast = 5;
constexpr int DesignedSizeColumn = 50;
// Letters of a path the list always has room for: a file's name.
constexpr int PathLettersShownAtLeast = 14;

bool hasMark(const QModelIndex &index)
{
    return index.column() == 0 && (!index.data(AreasRole).value<QList<QRect>>().isEmpty() ||
                                   !index.data(NoteRole).toString().isEmpty());
}

// The mark sits at the end of the name's cell, as tall as a line of text.
QRect markArea(const QRect &cell, const QFontMetrics &metrics)
{
    const int side = std::min(metrics.height(), cell.height());
    const int margin = metrics.averageCharWidth() / 2;
    return {cell.right() - margin - side + 1, cell.center().y() - side / 2 + 1, side, side};
}

// Draws the name's cell with room for the mark at its end: a few blocks in
// a frame for a row with areas, an empty dashed frame for a remark alone.
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!hasMark(index))
            return QStyledItemDelegate::paint(painter, option, index);
        const QRect mark = markArea(option.rect, option.fontMetrics);
        QStyleOptionViewItem rest = option;
        rest.rect.setRight(mark.left() - 1);
        QStyledItemDelegate::paint(painter, rest, index);
        // The end of the row keeps the selection's colour.
        QStyleOptionViewItem end = option;
        initStyleOption(&end, index);
        end.rect.setLeft(mark.left());
        end.text.clear();
        end.icon = {};
        end.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &end, painter, view);

        const QColor ink = option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        const QRect frame = mark.adjusted(1, 1, -2, -2);
        const bool areas = !index.data(AreasRole).value<QList<QRect>>().isEmpty();
        painter->setPen(QPen(ink, 1, areas ? Qt::SolidLine : Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        if (areas) {
            // Pixelated blocks, every other one filled.
            const int block = std::max(2, frame.width() / 4);
            const QRect inside = frame.adjusted(2, 2, -1, -1);
            for (int y = inside.top(); y + block <= inside.bottom() + 1; y += block) {
                for (int x = inside.left(); x + block <= inside.right() + 1; x += block) {
                    if (((x - inside.left()) / block + (y - inside.top()) / block) % 2 == 0)
                        painter->fillRect(QRect(x, y, block, block), ink);
                }
            }
        }
        painter->restore();
    }
};

} // namespace

QList<QRect> scaledAreas(const QList<QRect> &areas, QSize from, QSize to)
{
    QList<QRect> result;
    if (from.isEmpty() || to.isEmpty())
        return result;
    // Edges, not sizes, are scaled, so areas that touch still touch; an
    // area keeps a pixel at least, as a small face is still a face.
    const auto edges = [](int start, int length, int fromLength, int toLength) {
        const auto along = [&](int at) {
            return std::clamp(int(std::lround(double(at) * toLength / fromLength)), 0, toLength);
        };
        const int first = std::min(along(start), toLength - 1);
        return std::pair{first, std::max(along(start + length), first + 1)};
    };
    for (const QRect &area : areas) {
        const QRect inside = area.intersected(QRect(QPoint(), from));
        if (inside.isEmpty())
            continue;
        const auto [left, right] = edges(inside.x(), inside.width(), from.width(), to.width());
        const auto [top, bottom] = edges(inside.y(), inside.height(), from.height(), to.height());
        result << QRect(left, top, right - left, bottom - top);
    }
    return result;
}

ImageListWidget::ImageListWidget(QWidget *parent) : QTreeWidget(parent)
{
    ListAccessible::install();
    setItemDelegateForColumn(0, new MarkDelegate(this));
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

namespace {

// New areas for rows, followed by their items wherever the rows go.
class AreasStep : public QUndoCommand
{
public:
    struct Change
    {
        QTreeWidgetItem *item;
        QList<QRect> before;
        QList<QRect> after;
    };

    AreasStep(ImageListWidget &list, QList<Change> changes, const QString &step)
        : QUndoCommand(step), m_list(list), m_changes(std::move(changes))
    {
    }

    void redo() override { apply(&Change::after); }
    void undo() override { apply(&Change::before); }

private:
    void apply(QList<QRect> Change::*areas)
    {
        for (const Change &change : std::as_const(m_changes)) {
            // Earlier steps of the stack bring back a removed row before
            // this one is undone; a row gone otherwise is left alone.
            const int row = m_list.indexOfTopLevelItem(change.item);
            if (row < 0)
                continue;
            change.item->setData(0, NoteRole, {});
            change.item->setData(0, AreasRole, QVariant::fromValue(change.*areas));
            Q_EMIT m_list.areasChanged(row);
        }
    }

    ImageListWidget &m_list;
    QList<Change> m_changes;
};

} // namespace

QList<QRect> ImageListWidget::rowAreas(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, AreasRole).value<QList<QRect>>() : QList<QRect>();
}

void ImageListWidget::setRowAreas(int row, const QList<QRect> &areas, const QString &step)
{
    setRowsAreas({{row, areas}}, step);
}

void ImageListWidget::setRowsAreas(const QList<std::pair<int, QList<QRect>>> &rows,
                                   const QString &step)
{
    QList<AreasStep::Change> changes;
    for (const auto &[row, areas] : rows) {
        const QList<QRect> before = rowAreas(row);
        if (QTreeWidgetItem *item = topLevelItem(row); item && before != areas)
            changes.append({item, before, areas});
    }
    if (!changes.isEmpty())
        m_undoStack.push(new AreasStep(*this, changes, step));
}

void ImageListWidget::setRowNote(int row, const QString &note)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setData(0, NoteRole, note.isEmpty() ? QVariant() : QVariant(note));
}

QString ImageListWidget::rowNote(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, NoteRole).toString() : QString();
}

QString ImageListWidget::markText(int row) const
{
    QStringList lines;
    // One is always "1 region"; other counts take the translation's plurals.
    if (const qsizetype areas = rowAreas(row).size(); areas == 1)
        //: Beside a row of the list: the one part of the picture to pixelate.
        lines << tr("1 region");
    else if (areas > 1)
        //: Beside a row of the list: the parts of the picture to pixelate; never one.
        lines << tr("%n regions", nullptr, int(areas));
    if (const QString note = rowNote(row); !note.isEmpty())
        lines << note;
    return lines.join(QLatin1Char('\n'));
}

QRect ImageListWidget::markRect(int row) const
{
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid() || !hasMark(index))
        return {};
    return markArea(visualRect(index), fontMetrics());
}

bool ImageListWidget::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The mark says what it stands for; the rest of the row keeps its own.
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = indexAt(help->pos()).row();
        if (const QRect mark = markRect(row); mark.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), markText(row), viewport(), mark);
            return true;
        }
    }
    return QTreeWidget::viewportEvent(event);
}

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
