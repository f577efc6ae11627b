/*
 * Holds the picture list as table rows, each an entry with a lasting key and a ListedPicture on
 * the heap, and reports every change of rows through take() and insert(). Removals and new areas
 * go through the undo stack: pushing a step runs its redo() at once, which calls back into the
 * model. Appending, moving, swapping, notes and outcomes change the list directly and leave no
 * undo step. Row numbers shift with such changes, so whatever must find a picture later keeps its
 * key and asks rowOf().
 */
#include "imagelistmodel.h"

#include <algorithm>

namespace imagelist {

// Rows taken out of the list, kept until the step is undone.
class ImageListModel::RemoveStep : public QUndoCommand
{
public:
    RemoveStep(ImageListModel &list, QList<int> rows, const QString &step)
        : QUndoCommand(step), m_list(list), m_rows(std::move(rows))
    {
        // Sorted and without duplicates, so that redo() takes each row once and both directions
        // can rely on ascending order.
        std::sort(m_rows.begin(), m_rows.end());
        m_rows.resize(std::unique(m_rows.begin(), m_rows.end()) - m_rows.begin());
    }

    void redo() override
    {
        m_taken.clear();
        m_taken.resize(std::size_t(m_rows.size()));
        // From the last row up, so the numbers still to be taken stay valid. Rows 1 and 3 of A B C
        // D: D goes, then B, leaving A C.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
            m_taken[std::size_t(i)] = m_list.take(m_rows.at(i));
    }

    void undo() override
    {
        // In ascending order each row finds its old number again: into A C, B goes to 1, giving A
        // B C, then D to 3. A list that has become shorter meanwhile takes the row at its end.
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_list.insert(std::min(m_rows.at(i), m_list.rowCount()),
                          std::move(m_taken[std::size_t(i)]));
        m_taken.clear();
    }

private:
    ImageListModel &m_list;
    QList<int> m_rows;          // ascending
    // The step owns the entries while they are out of the list, keys included, so steps that name
    // those keys find them again after an undo.
    std::vector<Entry> m_taken; // while removed, in the order of m_rows
};

// New areas for records, found by their keys wherever their rows went.
class ImageListModel::AreasStep : public QUndoCommand
{
public:
    struct Change
    {
        Key key;
        QList<QRect> before;
        QList<QRect> after;
    };

    AreasStep(ImageListModel &list, QList<Change> changes, const QString &step)
        : QUndoCommand(step), m_list(list), m_changes(std::move(changes))
    {
    }

    void redo() override { apply(&Change::after); }
    void undo() override { apply(&Change::before); }

private:
    // Redo and undo differ only in which list of the change they put in place, so the caller names
    // the member.
    void apply(QList<QRect> Change::*areas)
    {
        for (const Change &change : std::as_const(m_changes))
            m_list.applyAreas(change.key, change.*areas);
    }

    ImageListModel &m_list;
    QList<Change> m_changes;
};

ImageListModel::ImageListModel(QObject *parent) : QAbstractTableModel(parent) {}

ImageListModel::~ImageListModel() = default;

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ImageListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex ImageListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // The key travels in the index as its internal id, so an index made before another picture
    // came to that row no longer equals a new one.
    return createIndex(row, column, quintptr(m_entries[std::size_t(row)].key));
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ListedPicture &picture = *m_entries[std::size_t(index.row())].picture;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == NameColumn)
            return picture.name.shown();
        return QString::number(column == WidthColumn ? picture.size.width()
                                                     : picture.size.height());
    case Qt::ToolTipRole:
        // A failure says why on the whole row, as does a damaged picture;
        // otherwise the name's cell shows the whole path.
        if (picture.outcome.marked)
            return picture.outcome.reason;
        if (!picture.warning.isEmpty())
            return picture.warning;
        return column == NameColumn ? picture.name.shown() : QString();
    case Qt::TextAlignmentRole:
        if (column != NameColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        //: The title of the list's first column.
        return tr("Image Files");
    case WidthColumn:
        return tr("Width");
    case HeightColumn:
        return tr("Height");
    default:
        return {};
    }
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions ImageListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

void ImageListModel::retranslate()
{
    // headerData() translates at each call, so views need only be told to ask again.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// The reference outlasts moves of the row, as the picture stays at its place on the heap; it ends
// with the picture. A row out of range gives a shared blank one.
const ListedPicture &ImageListModel::at(int row) const
{
    static const ListedPicture none;
    return hasRow(row) ? *m_entries[std::size_t(row)].picture : none;
}

ImageListModel::Key ImageListModel::keyAt(int row) const
{
    return hasRow(row) ? m_entries[std::size_t(row)].key : 0;
}

int ImageListModel::rowOf(Key key) const
{
    // The map from keys to rows is built at the first question after a change, so a run of
    // insertions or removals costs no rebuild for each row.
    if (!m_rowsIndexed) {
        m_rowOfKey.clear();
        m_rowOfKey.reserve(rowCount());
        for (int row = 0; row < rowCount(); ++row)
            m_rowOfKey.insert(m_entries[std::size_t(row)].key, row);
        m_rowsIndexed = true;
    }
    return m_rowOfKey.value(key, -1);
}

QList<ImageListModel::Key> ImageListModel::keys() const
{
    QList<Key> result;
    result.reserve(rowCount());
    for (const auto &entry : m_entries)
        result << entry.key;
    return result;
}

void ImageListModel::append(const ListedPicture &picture)
{
    // Each picture gets a new key, so one that a removal step still holds cannot clash with it.
    insert(rowCount(), Entry{++m_lastKey, std::make_unique<ListedPicture>(picture)});
}

// The row must exist; callers check it. The entry is moved out whole and its picture is not
// copied.
ImageListModel::Entry ImageListModel::take(int row)
{
    beginRemoveRows({}, row, row);
    const auto place = m_entries.begin() + row;
    Entry entry = std::move(*place);
    m_entries.erase(place);
    // Before endRemoveRows(), as slots on its signal may already call rowOf() and must get the new
    // rows.
    forgetRows();
    endRemoveRows();
    return entry;
}

void ImageListModel::insert(int row, Entry entry)
{
    beginInsertRows({}, row, row);
    m_entries.insert(m_entries.begin() + row, std::move(entry));
    forgetRows();
    endInsertRows();
}

void ImageListModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ImageListModel::setFolder(int row, const QString &folder)
{
    // No signal here: data() shows nothing of the folder.
    if (hasRow(row))
        m_entries[std::size_t(row)].picture->folder = folder;
}

void ImageListModel::setNote(int row, const QString &note)
{
    if (!hasRow(row))
        return;
    m_entries[std::size_t(row)].picture->note = note;
    rowChanged(row);
}

void ImageListModel::setAreas(int row, const QList<QRect> &areas, const QString &step)
{
    setAreas({{row, areas}}, step);
}

void ImageListModel::setAreas(const QList<std::pair<int, QList<QRect>>> &rows, const QString &step)
{
    QList<AreasStep::Change> changes;
    for (const auto &[row, areas] : rows) {
        // Rows whose areas stay the same are left out; when none remain, no empty step lands on
        // the stack.
        if (hasRow(row) && at(row).areas != areas)
            changes.append({keyAt(row), at(row).areas, areas});
    }
    if (!changes.isEmpty())
        m_undoStack.push(new AreasStep(*this, changes, step));
}

void ImageListModel::applyAreas(Key key, const QList<QRect> &areas)
{
    // Earlier steps of the stack bring back a removed row before this one
    // is undone; a row gone otherwise is left alone.
    const int row = rowOf(key);
    if (row < 0)
        return;
    ListedPicture &picture = *m_entries[std::size_t(row)].picture;
    // The note is dropped on undo and redo too. Both fields are set before the signals, so slots
    // see them together.
    picture.note.clear();
    picture.areas = areas;
    rowChanged(row);
    Q_EMIT areasChanged(row);
}

void ImageListModel::removePictures(const QList<int> &rows, const QString &step)
{
    QList<int> present;
    for (const int row : rows) {
        if (row >= 0 && row < rowCount())
            present << row;
    }
    if (!present.isEmpty())
        m_undoStack.push(new RemoveStep(*this, present, step));
}

void ImageListModel::movePicture(int from, int to)
{
    // The target counts in the list without the taken row: moving 0 to 2 in A B C D leaves B C D,
    // then gives B C A D.
    if (hasRow(from) && hasRow(to))
        insert(to, take(from));
}

void ImageListModel::swapPictures(int first, int second)
{
    if (first < 0 || first >= rowCount() || second < 0 || second >= rowCount() || first == second)
        return;
    const int low = std::min(first, second);
    const int high = std::max(first, second);
    // The higher row leaves first and returns last, so neither number shifts. Swapping 1 and 3 in
    // A B C D: A C remains, D at 1 gives A D C, B at 3 gives A D C B.
    Entry highEntry = take(high);
    Entry lowEntry = take(low);
    insert(low, std::move(highEntry));
    insert(high, std::move(lowEntry));
}

void ImageListModel::setOutcome(int row, const BatchOutcome &outcome)
{
    if (!hasRow(row))
        return;
    BatchOutcome &kept = m_entries[std::size_t(row)].picture->outcome;
    // Only a marked outcome shows in the row, so going from one unmarked outcome to another needs
    // no repaint. Read before the old outcome is overwritten.
    const bool looksOtherwise = kept.marked || outcome.marked;
    kept = outcome;
    if (looksOtherwise)
        rowChanged(row);
}

void ImageListModel::markFailed(int row, const QString &reason)
{
    setOutcome(row, {BatchOutcome::Failed, reason, true});
}

QString ImageListModel::failure(int row) const
{
    const BatchOutcome &outcome = at(row).outcome;
    return outcome.marked ? outcome.reason : QString();
}

void ImageListModel::clearMarks()
{
    for (int row = 0; row < rowCount(); ++row) {
        BatchOutcome &outcome = m_entries[std::size_t(row)].picture->outcome;
        if (!outcome.marked)
            continue;
        // Only the mark goes; the outcome and its reason stay stored, though failure() and the
        // tooltip no longer tell them.
        outcome.marked = false;
        rowChanged(row);
    }
}

} // namespace imagelist
