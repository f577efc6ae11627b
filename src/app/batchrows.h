#pragma once

#include <QList>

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
    // The rows whose picture was stored, or failed, the last time a batch
    // took them (since the last batch of every row), in list order.
    QList<int> storedRows() const { return rowsWithOutcome(Stored); }
    QList<int> failedRows() const { return rowsWithOutcome(Failed); }
    // The row that became the batch's image `image` (counted from 0 in the
    // order taken); -1 when that row is gone.
    int rowOf(int image) const;
    // The image row `row` became; -1 when the batch did not take it.
    int imageAt(int row) const;

private:
    enum Outcome
    {
        Stored = 1,
        Failed = 2
    };

    void startNumbering();
    bool isTaken(int row) const;
    // Whether the batch converts the row at all.
    bool isInBatch(int row) const;
    QList<int> rowsWithOutcome(Outcome outcome) const;

    QAbstractItemModel &m_list;
    int m_batch = 0; // tells this batch's marks from those of earlier ones
    int m_taken = 0;
    bool m_failedOnly = false; // the batch converts the rows marked for it alone
};

} // namespace app
