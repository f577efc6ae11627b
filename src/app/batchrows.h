#pragma once

class QAbstractItemModel;

namespace app {

// The rows of the image list a batch has taken, and which of the batch's
// images each became. The marks are kept in the rows themselves, in item
// data the list leaves free, so a row the user moves keeps its mark and a
// row the user removes takes it along.
class BatchRows
{
public:
    explicit BatchRows(QAbstractItemModel &list) : m_list(list) {}

    // A new batch: no row counts as taken.
    void begin();
    // The first row the batch has not taken, now taken as its next image;
    // -1 when every row is taken.
    int takeNext();
    // How many rows the batch has not taken.
    int untakenCount() const;
    // The row that became the batch's image `image` (counted from 0 in the
    // order taken); -1 when that row is gone.
    int rowOf(int image) const;
    // The image row `row` became; -1 when the batch did not take it.
    int imageAt(int row) const;

private:
    bool isTaken(int row) const;

    QAbstractItemModel &m_list;
    int m_batch = 0; // tells this batch's marks from those of earlier ones
    int m_taken = 0;
};

} // namespace app
