#include "batchrows.h"

#include "widgets/imagelistwidget.h"

#include <QAbstractItemModel>

namespace app {

namespace {

constexpr int BatchRole = widgets::ImageListWidget::FirstFreeRole;
constexpr int ImageRole = widgets::ImageListWidget::FirstFreeRole + 1;
// What became of the row's image in the batch it was taken by.
constexpr int OutcomeRole = widgets::ImageListWidget::FirstFreeRole + 2;
// The batch of failed rows that is to convert the row again.
constexpr int AgainRole = widgets::ImageListWidget::FirstFreeRole + 3;

} // namespace

void BatchRows::begin()
{
    startNumbering();
    for (int row = 0; row < m_list.rowCount(); ++row)
        m_list.setData(m_list.index(row, 0), QVariant(), OutcomeRole);
}

void BatchRows::startNumbering()
{
    ++m_batch;
    m_taken = 0;
    m_failedOnly = false;
}

void BatchRows::beginWithFailed()
{
    const QList<int> failed = failedRows();
    startNumbering();
    m_failedOnly = true;
    for (const int row : failed)
        m_list.setData(m_list.index(row, 0), m_batch, AgainRole);
}

bool BatchRows::isInBatch(int row) const
{
    return !m_failedOnly || m_list.index(row, 0).data(AgainRole).toInt() == m_batch;
}

void BatchRows::setOutcome(int image, bool stored)
{
    if (const int row = rowOf(image); row >= 0)
        m_list.setData(m_list.index(row, 0), stored ? Stored : Failed, OutcomeRole);
}

QList<int> BatchRows::rowsWithOutcome(Outcome outcome) const
{
    QList<int> rows;
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (m_list.index(row, 0).data(OutcomeRole).toInt() == outcome)
            rows << row;
    }
    return rows;
}

bool BatchRows::isTaken(int row) const
{
    const QVariant mark = m_list.index(row, 0).data(BatchRole);
    return mark.isValid() && mark.toInt() == m_batch;
}

int BatchRows::takeNext()
{
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (isTaken(row) || !isInBatch(row))
            continue;
        const QModelIndex index = m_list.index(row, 0);
        m_list.setData(index, m_batch, BatchRole);
        m_list.setData(index, m_taken++, ImageRole);
        m_list.setData(index, QVariant(), OutcomeRole);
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
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (isTaken(row) && m_list.index(row, 0).data(ImageRole).toInt() == image)
            return row;
    }
    return -1;
}

int BatchRows::imageAt(int row) const
{
    return isTaken(row) ? m_list.index(row, 0).data(ImageRole).toInt() : -1;
}

} // namespace app
