#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace widgets {

// Shows one picture centred and scaled to fill the pane with its
// proportions kept, drawn at the screen's own pixel density.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // Shows the pane, giving it up to 150 pixels (at most half) of the
    // splitter it lies in when it was hidden.
    void reveal();
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // m_image at the pane's last size, in device pixels
};

// The rectangle a picture of `picture` size takes when fitted into `area`
// with its proportions kept and centred.
QRect fittedRect(QSize picture, const QRect &area);

} // namespace widgets
