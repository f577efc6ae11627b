#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const QImage &shown() const;
    QPoint toDevice(QPointF logical) const;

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
};

// The rectangle a picture of `picture` size takes when fitted into `area`
// with its proportions kept and centred.
QRect fittedRect(QSize picture, const QRect &area);

} // namespace widgets
