#pragma once

#include "imagelist/imagelistmodel.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace app {

// The rows of the image list a batch has taken, and which of the batch's
// images each became. Rows are followed by their records' keys, so a row
// the user moves is still found and a row the user removes takes its image
// along; what became of each is the record's outcome.
class BatchRows
{
public:
    explicit BatchRows(imagelist::ImageListModel &list) : m_list(list) {}

    // A new batch: no row counts as taken.
    void begin();
    // A new batch of the rows whose image failed in the last one: no other
    // row, nor one added meanwhile, is taken.
    void beginWithFailed();
    // The first row the batch has not taken, now taken as its next image;
    // -1 when every row is taken.
    int takeNext();
    // How many rows the batch has not taken.
    int untakenCount() const;
    // The batch's image `image` was stored, or failed.
    void setOutcome(int image, bool stored);
    void setOutcome(int image, const imagelist::BatchOutcome &outcome);
    // The rows whose picture was stored, or failed, the last time a batch
    // took them (since the last batch of every row), in list order.
    QList<int> storedRows() const { return rowsWithOutcome(imagelist::BatchOutcome::Stored); }
    QList<int> failedRows() const { return rowsWithOutcome(imagelist::BatchOutcome::Failed); }
    // The row that became the batch's image `image` (counted from 0 in the
    // order taken); -1 when that row is gone.
    int rowOf(int image) const;
    // The image row `row` became; -1 when the batch did not take it.
    int imageAt(int row) const;

private:
    using Key = imagelist::ImageListModel::Key;

    void startNumbering();
    bool isTaken(int row) const;
    // Whether the batch converts the row at all.
    bool isInBatch(int row) const;
    QList<int> rowsWithOutcome(imagelist::BatchOutcome::Kind kind) const;

    imagelist::ImageListModel &m_list;
    QList<Key> m_taken;        // the batch's images, in the order taken
    QHash<Key, int> m_imageOf; // the same, by record
    QSet<Key> m_again;         // the records a batch of failed rows converts
    bool m_failedOnly = false;
};

} // namespace app
