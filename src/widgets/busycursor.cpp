/*
 * Pushes or pops Qt's override cursor only when the busy flag changes, keeping that stack
 * balanced.
 */
#include "busycursor.h"

#include <QApplication>

namespace widgets {

void BusyCursor::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(m_shape);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace widgets
