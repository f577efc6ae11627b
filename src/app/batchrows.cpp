#include "batchrows.h"

#include "widgets/imagelistwidget.h"

#include <QAbstractItemModel>

namespace app {

namespace {

constexpr int BatchRole = widgets::ImageListWidget::FirstFreeRole;
constexpr int ImageRole = widgets::ImageListWidget::FirstFreeRole + 1;

} // namespace

void BatchRows::begin()
{
    ++m_batch;
    m_taken = 0;
}

bool BatchRows::isTaken(int row) const
{
    const QVariant mark = m_list.index(row, 0).data(BatchRole);
    return mark.isValid() && mark.toInt() == m_batch;
}

int BatchRows::takeNext()
{
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (isTaken(row))
            continue;
        const QModelIndex index = m_list.index(row, 0);
        m_list.setData(index, m_batch, BatchRole);
        m_list.setData(index, m_taken++, ImageRole);
        return row;
    }
    return -1;
}

int BatchRows::untakenCount() const
{
    int count = 0;
    for (int row = 0; row < m_list.rowCount(); ++row)
        count += isTaken(row) ? 0 : 1;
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
