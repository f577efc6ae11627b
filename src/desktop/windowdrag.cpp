/*
 * Turns the mouse events of the handle widgets into moves of one window, through an event filter
 * that remembers the last pointer position between events.
 */
#include "windowdrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace desktop {

WindowDrag::WindowDrag(QWidget *window, const QList<QWidget *> &handles)
    : QObject(window), m_window(window)
{
    for (QWidget *handle : handles)
        handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            return false;
        m_dragging = true;
        m_from = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // Only the step since the last event is added: a window at (100, 50) whose pointer goes
        // from (300, 200) to (310, 195) lands at (110, 45).
        m_window->move(m_window->pos() + at - m_from);
        m_from = at;
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace desktop
