#pragma once

#include "platform/filenames.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

namespace imagelist {

// What became of a picture the last time a batch took it.
struct BatchOutcome
{
    enum Kind
    {
        None, // not taken by a batch since the last one of every row
        Stored,
        Failed,
        Skipped
    };
    Kind kind = None;
    QString reason; // why it failed
    // A failure the row shows (its reason as the tooltip) until the marks
    // are cleared; the outcome itself stays for "Convert Failed Again".
    bool marked = false;

    friend bool operator==(const BatchOutcome &, const BatchOutcome &) = default;
};

// One picture of the list.
struct ListedPicture
{
    // The file's name: the list shows it as the user knows it, the path
    // that opens it may be a link.
    platform::FileName name;
    // Its size upright, as its checker read it.
    QSize size;
    // Why only part of the picture can be read; empty when all of it can.
    QString warning;
    // The folder it lies in below the folder it was added with (with its
    // sub-folders); "" for any other.
    QString folder;
    // A short remark, shown by the row's mark; it goes when the areas change.
    QString note;
    // The parts to pixelate, in its own pixels upright as `size` gives them.
    QList<QRect> areas;
    BatchOutcome outcome;
};

// The pictures of the image list in the order the batch converts them:
// one record per row, shown as a table of name, width and height. Removals
// and changes of areas are steps of undoStack(); each record keeps a key of
// its own wherever it moves, so what points at a picture (a batch, an undo
// step) finds its row again.
class ImageListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        WidthColumn,
        HeightColumn,
        ColumnCount
    };
    // A record's key: never 0, never given to another record.
    using Key = quint64;

    explicit ImageListModel(QObject *parent = nullptr);
    ~ImageListModel() override;
    Q_DISABLE_COPY_MOVE(ImageListModel)

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The index of a cell carries its record's key as its internal id.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Rows are dragged to move them; views do the moving themselves.
    Qt::DropActions supportedDropActions() const override;

    // The record of a row; an empty one for a row not in the list.
    const ListedPicture &at(int row) const;
    Key keyAt(int row) const;
    // The row of the record with `key`; -1 when it is not in the list.
    int rowOf(Key key) const;
    QList<Key> keys() const;

    void append(const ListedPicture &picture);
    void setFolder(int row, const QString &folder);
    void setNote(int row, const QString &note);

    // New areas for a row, or several rows, as one step of undoStack()
    // named `step`; a row's note goes with the change. A change to what a
    // row already has is left out, and no step is made of none.
    void setAreas(int row, const QList<QRect> &areas, const QString &step);
    void setAreas(const QList<std::pair<int, QList<QRect>>> &rows, const QString &step);

    // Takes rows out as one step of undoStack() named `step`: undoing it
    // brings each back in its place (its index then, or the end when fewer
    // rows are left), with all it carries. Rows not in the list are left out.
    void removePictures(const QList<int> &rows, const QString &step);

    // Moves a row so that it ends at `to`, or swaps two rows. A row moved
    // leaves the list and comes back (rowsRemoved, then rowsInserted), as
    // views and those following rows by number expect of a move. Not a step
    // of undoStack(): undo takes back removals and areas, never the order.
    void movePicture(int from, int to);
    void swapPictures(int first, int second);

    void setOutcome(int row, const BatchOutcome &outcome);
    // The row failed: `reason` is shown on it until clearMarks().
    void markFailed(int row, const QString &reason);
    // The failure a row shows; empty when it shows none.
    QString failure(int row) const;
    void clearMarks();

    QUndoStack &undoStack() { return m_undoStack; }

    // The column titles in the language now installed.
    void retranslate();

Q_SIGNALS:
    // A row's areas changed: set, or a step undone or done again.
    void areasChanged(int row);

private:
    // A row: its key beside it, its record held apart, so that moving rows
    // shifts keys and pointers, never the records.
    struct Entry
    {
        Key key;
        std::unique_ptr<ListedPicture> picture;
    };
    class RemoveStep;
    class AreasStep;

    bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    Entry take(int row);
    void insert(int row, Entry entry);
    // Sets the areas of the record `key` (a step done or undone).
    void applyAreas(Key key, const QList<QRect> &areas);
    void rowChanged(int row);
    void forgetRows() { m_rowsIndexed = false; }

    std::vector<Entry> m_entries;
    Key m_lastKey = 0;
    mutable QHash<Key, int> m_rowOfKey; // rebuilt when asked after rows came or went
    mutable bool m_rowsIndexed = false;
    // Declared last: its steps hold records, and undo into the list above.
    QUndoStack m_undoStack;
};

} // namespace imagelist
