#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

class QWidget;

namespace desktop {

// Moves a frameless or tool window with the mouse from the widgets it is
// given as handles: a press with any button but the right one starts a
// drag, the window follows the pointer in screen coordinates, the release
// ends it. Widgets that keep their own clicks (buttons, links) are left out
// of the handles and should not pass their presses on to a handle below.
class WindowDrag : public QObject
{
    Q_OBJECT

public:
    // `window` owns the object.
    WindowDrag(QWidget *window, const QList<QWidget *> &handles);

    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_from; // screen position of the last drag event
};

} // namespace desktop
