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

using imagelist::ImageListModel;
using imagelist::ListedPicture;

// The rows the list always has room for, and the width of its size columns
// as designed at the desktop's usual font.
constexpr int RowsShownAtLeast = 5;
constexpr int DesignedSizeColumn = 50;
// Letters of a path the list always has room for: a file's name.
constexpr int PathLettersShownAtLeast = 14;

const ListedPicture &pictureAt(const QModelIndex &index)
{
    static const ListedPicture none;
    const auto *list = qobject_cast<const ImageListModel *>(index.model());
    return list ? list->at(index.row()) : none;
}

bool hasMark(const QModelIndex &index)
{
    if (index.column() != ImageListModel::NameColumn)
        return false;
    const ListedPicture &picture = pictureAt(index);
    return !picture.areas.isEmpty() || !picture.note.isEmpty();
}

// The mark sits at the end of the name's cell, as tall as a line of text.
QRect markArea(const QRect &cell, const QFontMetrics &metrics)
{
    const int side = std::min(metrics.height(), cell.height());
    const int margin = metrics.averageCharWidth() / 2;
    return {cell.right() - margin - side + 1, cell.center().y() - side / 2 + 1, side, side};
}

} // namespace

// Draws a row as the list shows it: the name with its icon and, at the end
// of the name's cell, room for the mark (a few blocks in a frame for a row
// with areas, an empty dashed frame for a remark alone); a failed row
// greyed.
class ImageListWidget::RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(ImageListWidget *list) : QStyledItemDelegate(list), m_list(list) {}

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
        const bool areas = !pictureAt(index).areas.isEmpty();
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

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (pictureAt(index).outcome.marked)
            option->palette.setBrush(QPalette::Text,
                                     m_list->palette().brush(QPalette::Disabled, QPalette::Text));
        if (index.column() != ImageListModel::NameColumn)
            return;
        // As the base class lays out an icon a model gives.
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = m_list->rowIcon(index.row());
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : option->state & QStyle::State_Selected ? QIcon::Selected
                                                                          : QIcon::Normal;
        const QIcon::State state = option->state & QStyle::State_Open ? QIcon::On : QIcon::Off;
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state)
                                     .boundedTo(option->decorationSize);
    }

private:
    ImageListWidget *m_list;
};

ImageListWidget::ImageListWidget(QWidget *parent)
    : QTreeView(parent), m_model(new ImageListModel(this))
{
    ListAccessible::install();
    setItemDelegate(new RowDelegate(this));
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
    setModel(m_model);
    // The titles change with the language.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            &ImageListWidget::fitSizeColumns);
    connect(m_model, &ImageListModel::areasChanged, this, &ImageListWidget::areasChanged);
}

QSize ImageListWidget::minimumSizeHint() const
{
    const QSize least = QTreeView::minimumSizeHint();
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
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitSizeColumns();
    if (event->type() == QEvent::LanguageChange)
        m_model->retranslate();
}

platform::FileName ImageListWidget::rowName(int row) const
{
    return m_model->at(row).name;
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

QIcon ImageListWidget::fileIcon(const QString &path) const
{
    // Icons depend on the type alone; asking the provider once per type
    // keeps adding a large folder as fast as decoding it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    auto found = m_iconsBySuffix.constFind(suffix);
    if (found == m_iconsBySuffix.cend())
        found = m_iconsBySuffix.insert(suffix, m_iconProvider.icon(QFileInfo(path)));
    return *found;
}

QIcon ImageListWidget::rowIcon(int row) const
{
    const ListedPicture &picture = m_model->at(row);
    if (!picture.warning.isEmpty() || picture.outcome.marked)
        return style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return fileIcon(picture.name.shown());
}

QRect ImageListWidget::rowRect(int row) const
{
    QRect shown;
    for (int column = 0; column < m_model->columnCount(); ++column)
        shown |= visualRect(m_model->index(row, column));
    return shown;
}

void ImageListWidget::setRowFolder(int row, const QString &folder)
{
    m_model->setFolder(row, folder);
}

QString ImageListWidget::rowFolder(int row) const
{
    return m_model->at(row).folder;
}

void ImageListWidget::addRow(const platform::FileName &name, QSize size, const QString &warning)
{
    ListedPicture picture;
    picture.name = name;
    picture.size = size;
    picture.warning = warning;
    m_model->append(picture);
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

bool ImageListWidget::isRowSelected(int row) const
{
    return selectionModel()->isSelected(m_model->index(row, 0));
}

void ImageListWidget::setRowSelected(int row, bool selected)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                   QItemSelectionModel::Rows);
}

void ImageListWidget::swapRows(int first, int second)
{
    if (first < 0 || first >= rowCount() || second < 0 || second >= rowCount())
        return;
    // The records themselves change places, with everything they carry.
    m_model->swapPictures(first, second);
    setRowSelected(first, false);
    setRowSelected(second, true);
    scrollTo(m_model->index(second, 0));
}

void ImageListWidget::moveRow(int from, int to)
{
    if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount())
        return;
    // The row leaves the list and comes back, which drops its selection.
    m_model->movePicture(from, to);
    setRowSelected(to, true);
    scrollTo(m_model->index(to, 0));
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
    m_model->movePicture(current, target > current ? target - 1 : target);
}

QList<QRect> ImageListWidget::rowAreas(int row) const
{
    return m_model->at(row).areas;
}

void ImageListWidget::setRowAreas(int row, const QList<QRect> &areas, const QString &step)
{
    m_model->setAreas(row, areas, step);
}

void ImageListWidget::setRowsAreas(const QList<std::pair<int, QList<QRect>>> &rows,
                                   const QString &step)
{
    m_model->setAreas(rows, step);
}

void ImageListWidget::setRowNote(int row, const QString &note)
{
    m_model->setNote(row, note);
}

QString ImageListWidget::rowNote(int row) const
{
    return m_model->at(row).note;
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
    const QModelIndex index = m_model->index(row, 0);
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
    return QTreeView::viewportEvent(event);
}

void ImageListWidget::removeRows(const QList<int> &rows, const QString &step)
{
    m_model->removePictures(rows, step);
}

void ImageListWidget::removeSelectedRows(const QString &step)
{
    QList<int> selected;
    for (int row = 0; row < rowCount(); ++row) {
        if (isRowSelected(row))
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
    m_model->markFailed(row, reason);
}

QString ImageListWidget::failure(int row) const
{
    return m_model->failure(row);
}

QString ImageListWidget::warning(int row) const
{
    return m_model->at(row).warning;
}

QSize ImageListWidget::imageSize(int row) const
{
    return m_model->at(row).size;
}

void ImageListWidget::clearMarks()
{
    m_model->clearMarks();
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
    QTreeView::keyPressEvent(event);
}

} // namespace widgets
