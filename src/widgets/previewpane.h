#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace widgets {

// Shows one picture centred and scaled to fill the pane with its
// proportions kept, drawn at the screen's own pixel density. Pixels are
// enlarged as hard blocks, never smoothed: the pictures are pixel art.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // `source` names what the picture is a preview of.
    void setImage(const QImage &image, const QString &source = {});
    // Shows nothing.
    void clear();
    const QString &source() const { return m_source; }
    // Shows the pane, giving it up to 150 pixels (at most half) of the
    // splitter it lies in when it was hidden.
    void reveal();
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return {200, 150}; }

Q_SIGNALS:
    // The pane's size has changed and has stayed so for a moment: the
    // moment to make a picture for the new size.
    void sizeSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QString m_source;
    QTimer m_settling;
    QPixmap m_scaled; // m_image at the pane's last size, in device pixels
};

// The rectangle a picture of `picture` size takes when fitted into `area`
// with its proportions kept and centred.
QRect fittedRect(QSize picture, const QRect &area);

} // namespace widgets
