#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QWidget>

namespace widgets {

// Shows one picture centred and scaled to fill the pane with its
// proportions kept, drawn at the screen's own pixel density. Pixels are
// enlarged as hard blocks, never smoothed: the pictures are pixel art.
//
// Beside the effect's picture it keeps the original it was made from, of
// the same size, and shows that instead while the mouse button is held on
// the pane or while comparing is on, so the two change places pixel for
// pixel. A picture of a part at full size (a 1:1 view) is drawn one pixel
// to a device pixel and can be dragged; where to look is for the caller to
// decide from what the pane reports.
//
// It outlines the parts of the picture to pixelate ("areas", in the full
// picture's own pixels); in the regions mode the mouse draws, moves and
// resizes them, in the fitted picture and in a 1:1 view alike.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // `source` names what the picture is a preview of; `original` is what
    // it was made from (none: nothing to compare); `actualSize`: the
    // picture is a part at full size.
    void setImage(const QImage &image, const QString &source = {}, const QImage &original = {},
                  bool actualSize = false);
    // Shows nothing.
    void clear();
    const QString &source() const { return m_source; }
    // Shows the pane, giving it up to 150 pixels (at most half) of the
    // splitter it lies in when it was hidden.
    void reveal();
    const QImage &image() const { return m_image; }
    const QImage &original() const { return m_original; }
    bool isActualSize() const { return m_actualSize; }
    // Shows the original in place of the effect until switched off.
    void setComparing(bool comparing);
    // The original is on the screen now.
    bool showsOriginal() const;
    QSize sizeHint() const override { return {200, 150}; }
    void setVisible(bool visible) override;

    // The full upright size of the picture the preview shows, and the part
    // of it a 1:1 view shows (empty: the whole picture, fitted).
    void setPictureFrame(QSize fullSize, const QRect &part = {});
    QSize pictureSize() const { return m_pictureSize; }
    // The areas outlined over the picture, in its own pixels.
    void setAreas(const QList<QRect> &areas);
    const QList<QRect> &areas() const { return m_areas; }
    // The one chosen by a click or just drawn; -1 for none.
    int selectedArea() const { return m_selected; }
    bool isRegionsMode() const { return m_regionsMode; }
    // Where a point of the picture (in its own pixels) is on the pane;
    // meaningful while a picture and its full size are known.
    QTransform pictureToPane() const;

public Q_SLOTS:
    // The mouse edits areas instead of comparing and panning.
    void setRegionsMode(bool on);
    void deleteSelectedArea();

Q_SIGNALS:
    // The pane's size has changed and has stayed so for a moment: the
    // moment to make a picture for the new size.
    void sizeSettled();
    void visibilityChanged(bool visible);
    // A double click on the fitted picture, at this fraction of its width
    // and height.
    void pointChosen(QPointF fraction);
    // The full-size picture was dragged by this many device pixels, or a
    // double click asked for the point under it to come to the middle.
    void panned(QPoint by);
    // The user drew, moved, resized or deleted an area: once for each
    // gesture, with all areas as they are now.
    void areasEdited(const QList<QRect> &areas);
    // Esc left the regions mode.
    void regionsModeChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    // What a press on an area takes hold of: its edges (Qt::Edges), or all
    // of it to move it.
    struct Grip
    {
        int area = -1;
        Qt::Edges edges;
    };
    const QImage &shown() const;
    QPoint toDevice(QPointF logical) const;
    // Areas can be shown: a picture and its full size are known.
    bool mapsAreas() const;
    // The picture's pixel under a point of the pane, kept within it.
    QPoint pictureAt(QPointF at) const;
    Grip gripAt(QPointF at) const;
    void showCursorFor(QPointF at);
    void editPressed(QPointF at);
    void editMoved(QPointF at);
    void editReleased();
    void paintAreas(QPainter &painter) const;

    QImage m_image;
    QImage m_original;
    QString m_source;
    QTimer m_settling;
    QPixmap m_scaled;        // the picture shown at the pane's last size, in device pixels
    qint64 m_scaledFrom = 0; // the cache key of the picture it was made from
    bool m_actualSize = false;
    bool m_comparing = false;
    bool m_held = false;
    bool m_dragging = false;
    QPoint m_pressedAt;
    QPoint m_dragged; // how far the full-size picture is drawn off its place
    QSize m_pictureSize;
    QRect m_part;
    QList<QRect> m_areas;
    int m_selected = -1;
    bool m_regionsMode = false;
    // The gesture under way: the area held and how, where it began, and the
    // area as it was then.
    Grip m_grip;
    bool m_drawing = false;
    bool m_changed = false;
    QPoint m_startPixel;
    QRect m_startArea;
};

// The rectangle a picture of `picture` size takes when fitted into `area`
// with its proportions kept and centred.
QRect fittedRect(QSize picture, const QRect &area);

} // namespace widgets
