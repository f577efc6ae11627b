#include "previewpane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// How near an edge, in the pane's pixels, a press takes hold of it; and the
// least side of an area drawn, so that a click draws nothing.
constexpr qreal GripReach = 5;
constexpr qreal LeastSide = 4;

} // namespace

QRect fittedRect(QSize picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2, size.width(), size.height()};
}

PreviewPane::PreviewPane(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(40);
    // A splitter drag or a window resize sends many sizes: only the one it
    // rests at is worth a new picture.
    m_settling.setSingleShot(true);
    m_settling.setInterval(200);
    connect(&m_settling, &QTimer::timeout, this, &PreviewPane::sizeSettled);
}

void PreviewPane::setImage(const QImage &image, const QString &source, const QImage &original,
                           bool actualSize)
{
    m_image = image;
    // Only an original that lines up with the picture can take its place.
    m_original = original.size() == image.size() ? original : QImage();
    m_source = source;
    m_actualSize = actualSize && !image.isNull();
    m_dragged = {};
    update();
}

void PreviewPane::clear()
{
    setImage({}, {});
}

void PreviewPane::setPictureFrame(QSize fullSize, const QRect &part)
{
    m_pictureSize = fullSize;
    m_part = part;
    update();
}

void PreviewPane::setAreas(const QList<QRect> &areas)
{
    if (areas == m_areas)
        return; // an edit of this pane's own coming back
    m_areas = areas;
    m_selected = -1;
    m_grip = {};
    m_drawing = false;
    update();
}

void PreviewPane::setRegionsMode(bool on)
{
    if (on == m_regionsMode)
        return;
    m_regionsMode = on;
    m_held = false;
    m_dragging = false;
    m_grip = {};
    m_drawing = false;
    m_selected = -1;
    // Hovering shows what a press would take hold of; Delete and Esc need
    // the keyboard.
    setMouseTracking(on);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (!on)
        unsetCursor();
    update();
}

void PreviewPane::deleteSelectedArea()
{
    if (!m_regionsMode || m_selected < 0 || m_selected >= m_areas.size())
        return;
    m_areas.removeAt(std::exchange(m_selected, -1));
    update();
    Q_EMIT areasEdited(m_areas);
}

QTransform PreviewPane::pictureToPane() const
{
    QTransform transform;
    if (m_image.isNull() || m_pictureSize.isEmpty())
        return transform;
    if (m_actualSize) {
        // The part is drawn one pixel to a device pixel, centred, moved by
        // a drag under way.
        const qreal ratio = devicePixelRatioF();
        const QSize pane = (QSizeF(size()) * ratio).toSize();
        // In whole device pixels, as paintEvent() places it.
        const QPoint at((pane.width() - m_image.width()) / 2,
                        (pane.height() - m_image.height()) / 2);
        transform.translate(at.x() / ratio + m_dragged.x() - m_part.x() / ratio,
                            at.y() / ratio + m_dragged.y() - m_part.y() / ratio);
        transform.scale(1 / ratio, 1 / ratio);
        return transform;
    }
    const QRect target = fittedRect(m_image.size(), rect());
    transform.translate(target.x(), target.y());
    transform.scale(qreal(target.width()) / m_pictureSize.width(),
                    qreal(target.height()) / m_pictureSize.height());
    return transform;
}

bool PreviewPane::mapsAreas() const
{
    return !m_image.isNull() && !m_pictureSize.isEmpty() && (!m_actualSize || !m_part.isEmpty());
}

QPoint PreviewPane::pictureAt(QPointF at) const
{
    // Areas run between the lines between pixels: 0 to the width.
    const QPointF point = pictureToPane().inverted().map(at);
    return {std::clamp(int(std::lround(point.x())), 0, m_pictureSize.width()),
            std::clamp(int(std::lround(point.y())), 0, m_pictureSize.height())};
}

PreviewPane::Grip PreviewPane::gripAt(QPointF at) const
{
    if (!mapsAreas())
        return {};
    const QTransform transform = pictureToPane();
    // The selected area first, then the one drawn last, on top.
    QList<int> order;
    if (m_selected >= 0)
        order << m_selected;
    for (int i = int(m_areas.size()) - 1; i >= 0; --i) {
        if (i != m_selected)
            order << i;
    }
    for (const int i : std::as_const(order)) {
        const QRectF area = transform.mapRect(QRectF(m_areas.at(i)));
        if (!area.adjusted(-GripReach, -GripReach, GripReach, GripReach).contains(at))
            continue;
        Qt::Edges edges;
        const qreal left = std::abs(at.x() - area.left());
        const qreal right = std::abs(at.x() - area.right());
        const qreal top = std::abs(at.y() - area.top());
        const qreal bottom = std::abs(at.y() - area.bottom());
        if (std::min(left, right) <= GripReach)
            edges |= left < right ? Qt::LeftEdge : Qt::RightEdge;
        if (std::min(top, bottom) <= GripReach)
            edges |= top < bottom ? Qt::TopEdge : Qt::BottomEdge;
        if (edges || area.contains(at))
            return {i, edges};
    }
    return {};
}

void PreviewPane::showCursorFor(QPointF at)
{
    const Grip grip = gripAt(at);
    const Qt::Edges edges = grip.edges;
    if (grip.area < 0)
        setCursor(mapsAreas() &&
                          pictureToPane().mapRect(QRectF(QPointF(), m_pictureSize)).contains(at)
                      ? Qt::CrossCursor
                      : Qt::ArrowCursor);
    else if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges)
        setCursor(Qt::SizeVerCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void PreviewPane::editPressed(QPointF at)
{
    m_grip = gripAt(at);
    m_changed = false;
    if (m_grip.area >= 0) {
        m_selected = m_grip.area;
        m_startArea = m_areas.at(m_grip.area);
        m_startPixel = pictureAt(at);
    } else if (mapsAreas() &&
               pictureToPane().mapRect(QRectF(QPointF(), m_pictureSize)).contains(at)) {
        // A new area, empty until the mouse moves.
        m_drawing = true;
        m_startPixel = pictureAt(at);
        m_areas.append(QRect(m_startPixel, QSize()));
        m_selected = int(m_areas.size()) - 1;
    } else {
        m_selected = -1;
    }
    update();
}

void PreviewPane::editMoved(QPointF at)
{
    if (m_grip.area < 0 && !m_drawing)
        return showCursorFor(at);
    const QPoint point = pictureAt(at);
    QRect &area = m_areas[m_drawing ? m_selected : m_grip.area];
    if (m_drawing) {
        area = QRect(
            QPoint(std::min(point.x(), m_startPixel.x()), std::min(point.y(), m_startPixel.y())),
            QSize(std::abs(point.x() - m_startPixel.x()), std::abs(point.y() - m_startPixel.y())));
    } else if (!m_grip.edges) {
        // Moved whole, kept within the picture.
        const QPoint by = point - m_startPixel;
        area = m_startArea.translated(
            std::clamp(by.x(), -m_startArea.x(),
                       m_pictureSize.width() - m_startArea.x() - m_startArea.width()),
            std::clamp(by.y(), -m_startArea.y(),
                       m_pictureSize.height() - m_startArea.y() - m_startArea.height()));
    } else {
        // Edges go as far as the mouse, as lines between pixels; an edge
        // stops a pixel short of its opposite one.
        const QPoint by = point - m_startPixel;
        int left = m_startArea.x();
        int top = m_startArea.y();
        int right = left + m_startArea.width();
        int bottom = top + m_startArea.height();
        if (m_grip.edges & Qt::LeftEdge)
            left = std::clamp(left + by.x(), 0, right - 1);
        if (m_grip.edges & Qt::RightEdge)
            right = std::clamp(right + by.x(), left + 1, m_pictureSize.width());
        if (m_grip.edges & Qt::TopEdge)
            top = std::clamp(top + by.y(), 0, bottom - 1);
        if (m_grip.edges & Qt::BottomEdge)
            bottom = std::clamp(bottom + by.y(), top + 1, m_pictureSize.height());
        area = QRect(left, top, right - left, bottom - top);
    }
    m_changed = m_drawing || area != m_startArea;
    update();
}

void PreviewPane::editReleased()
{
    bool edited = std::exchange(m_changed, false);
    if (std::exchange(m_drawing, false)) {
        const QRectF drawn = pictureToPane().mapRect(QRectF(m_areas.at(m_selected)));
        if (m_areas.at(m_selected).isEmpty() || drawn.width() < LeastSide ||
            drawn.height() < LeastSide) {
            // A click, or a slip of the mouse: nothing drawn.
            m_areas.removeAt(m_selected);
            m_selected = -1;
            edited = false;
        }
    }
    m_grip = {};
    update();
    if (edited)
        Q_EMIT areasEdited(m_areas);
}

void PreviewPane::setComparing(bool comparing)
{
    m_comparing = comparing;
    update();
}

bool PreviewPane::showsOriginal() const
{
    return (m_comparing || m_held) && !m_original.isNull();
}

const QImage &PreviewPane::shown() const
{
    return showsOriginal() ? m_original : m_image;
}

void PreviewPane::setVisible(bool visible)
{
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    if (was != visible)
        Q_EMIT visibilityChanged(visible);
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_settling.start();
}

void PreviewPane::reveal()
{
    if (!isHidden())
        return;
    show();
    if (auto *splitter = qobject_cast<QSplitter *>(parentWidget())) {
        const int total = splitter->height();
        const int pane = qMin(150, total / 2);
        splitter->setSizes({total - pane, pane});
    }
}

QPoint PreviewPane::toDevice(QPointF logical) const
{
    return (logical * devicePixelRatioF()).toPoint();
}

void PreviewPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_regionsMode)
        return editPressed(event->position());
    m_held = true;
    m_dragging = false;
    m_pressedAt = event->position().toPoint();
    update();
}

void PreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    if (m_regionsMode)
        return editMoved(event->position());
    if (!m_held && !m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - m_pressedAt;
    if (!m_actualSize ||
        (!m_dragging && moved.manhattanLength() < QApplication::startDragDistance()))
        return;
    // A drag moves the part shown; it is not a look at the original.
    m_dragging = true;
    m_held = false;
    m_dragged = moved;
    update();
}

void PreviewPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_regionsMode)
        return editReleased();
    m_held = false;
    if (std::exchange(m_dragging, false) && !m_dragged.isNull())
        Q_EMIT panned(toDevice(m_dragged));
    update();
}

void PreviewPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_regionsMode) {
        // The second press of a double click: a press like the first.
        if (event->button() == Qt::LeftButton)
            editPressed(event->position());
        return;
    }
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return QWidget::mouseDoubleClickEvent(event);
    // A command, not a look at the original: what it asks for comes next.
    m_held = false;
    const QPointF at = event->position();
    if (m_actualSize) {
        Q_EMIT panned(toDevice(QPointF(rect().center()) - at));
        return;
    }
    const QRect target = fittedRect(m_image.size(), rect());
    if (target.contains(at.toPoint()))
        Q_EMIT pointChosen(
            {(at.x() - target.x()) / target.width(), (at.y() - target.y()) / target.height()});
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    const QImage &picture = shown();
    if (picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    if (m_actualSize) {
        // One pixel of the picture to one of the screen, centred as far as
        // it is smaller than the pane.
        if (m_scaledFrom != picture.cacheKey() || m_scaled.size() != picture.size()) {
            m_scaled = QPixmap::fromImage(picture);
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledFrom = picture.cacheKey();
        }
        const QSize pane = (QSizeF(size()) * ratio).toSize();
        const QPoint at((pane.width() - picture.width()) / 2,
                        (pane.height() - picture.height()) / 2);
        painter.drawPixmap(QPointF(at) / ratio + QPointF(m_dragged), m_scaled);
        paintAreas(painter);
        return;
    }
    const QRect target = fittedRect(picture.size(), rect());
    if (target.isEmpty())
        return;
    // Scale once per size, in device pixels, so a high-density screen gets
    // a sharp picture and repaints cost a blit; blocks keep hard edges.
    const QSize devicePixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.size() != devicePixels || m_scaledFrom != picture.cacheKey()) {
        m_scaled = QPixmap::fromImage(
            picture.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFrom = picture.cacheKey();
    }
    painter.drawPixmap(target.topLeft(), m_scaled);
    paintAreas(painter);
}

void PreviewPane::paintAreas(QPainter &painter) const
{
    if (!mapsAreas() || m_areas.isEmpty())
        return;
    const QTransform transform = pictureToPane();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_areas.size(); ++i) {
        const QRectF area = transform.mapRect(QRectF(m_areas.at(i))).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!m_regionsMode) {
            // Out of the mode, a reminder that only these are pixelated.
            painter.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DashLine));
            painter.drawRect(area);
            continue;
        }
        // Dark under light dashes: seen on any picture.
        const bool selected = i == m_selected;
        painter.setPen(QPen(Qt::black, selected ? 3 : 1));
        painter.drawRect(area);
        painter.setPen(QPen(selected ? palette().color(QPalette::Highlight) : QColor(Qt::white), 1,
                            Qt::DashLine));
        painter.drawRect(area);
        if (!selected)
            continue;
        // Handles at the corners and the middles of the edges.
        const qreal side = GripReach;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        for (const QPointF &handle :
             {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight(),
              QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()),
              QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y())})
            painter.drawRect(QRectF(handle - QPointF(side / 2, side / 2), QSizeF(side, side)));
        painter.setBrush(Qt::NoBrush);
    }
    painter.restore();
}

void PreviewPane::keyPressEvent(QKeyEvent *event)
{
    if (m_regionsMode && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        return deleteSelectedArea();
    if (m_regionsMode && event->key() == Qt::Key_Escape) {
        setRegionsMode(false);
        Q_EMIT regionsModeChanged(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PreviewPane::event(QEvent *event)
{
    // In the mode, Delete and Esc belong to the areas, not to the window's
    // shortcuts (Esc stops a batch there).
    if (event->type() == QEvent::ShortcutOverride && m_regionsMode) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace widgets
