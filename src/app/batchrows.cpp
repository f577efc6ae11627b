/*
 * Numbers the rows as a batch takes them and ties each number to the key of the row's record.
 * m_taken leads from image to key and m_imageOf from key to image, so the two must change
 * together: starting a batch empties both, and takeNext() fills them. Outcomes are kept in the
 * list's records, not here.
 */
#include "batchrows.h"

namespace app {

using imagelist::BatchOutcome;

void BatchRows::begin()
{
    startNumbering();
    for (int row = 0; row < m_list.rowCount(); ++row)
        m_list.setOutcome(row, {});
}

void BatchRows::startNumbering()
{
    m_taken.clear();
    m_imageOf.clear();
    m_again.clear();
    m_failedOnly = false;
}

// Unlike begin(), this leaves the outcomes alone, so pictures stored earlier still count in
// storedRows(). A failed row loses its outcome only when takeNext() reaches it.
void BatchRows::beginWithFailed()
{
    const QList<int> failed = failedRows();
    startNumbering();
    m_failedOnly = true;
    for (const int row : failed)
        m_again.insert(m_list.keyAt(row));
}

bool BatchRows::isInBatch(int row) const
{
    return !m_failedOnly || m_again.contains(m_list.keyAt(row));
}

void BatchRows::setOutcome(int image, bool stored)
{
    setOutcome(image, {stored ? BatchOutcome::Stored : BatchOutcome::Failed, {}, false});
}

void BatchRows::setOutcome(int image, const BatchOutcome &outcome)
{
    if (const int row = rowOf(image); row >= 0)
        m_list.setOutcome(row, outcome);
}

QList<int> BatchRows::rowsWithOutcome(BatchOutcome::Kind kind) const
{
    QList<int> rows;
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (m_list.at(row).outcome.kind == kind)
            rows << row;
    }
    return rows;
}

bool BatchRows::isTaken(int row) const
{
    return m_imageOf.contains(m_list.keyAt(row));
}

int BatchRows::takeNext()
{
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (isTaken(row) || !isInBatch(row))
            continue;
        const Key key = m_list.keyAt(row);
        // The number is the size before the append: the first row taken becomes image 0, which is
        // also its place in m_taken.
        m_imageOf.insert(key, int(m_taken.size()));
        m_taken.append(key);
        m_list.setOutcome(row, {});
        return row;
    }
    return -1;
}

int BatchRows::untakenCount() const
{
    int count = 0;
    for (int row = 0; row < m_list.rowCount(); ++row)
        count += isTaken(row) || !isInBatch(row) ? 0 : 1;
    return count;
}

int BatchRows::rowOf(int image) const
{
    return m_list.rowOf(m_taken.value(image));
}

int BatchRows::imageAt(int row) const
{
    return m_imageOf.value(m_list.keyAt(row), -1);
}

} // namespace app
