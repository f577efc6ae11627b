#pragma once

#include "about/letterrain.h"
#include "about/raincanvas.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace about {

// The About window's background: letters falling like rain. Each frame
// paints the changed cells into an off-screen picture and repaints only
// those cells that no child panel covers.
class RainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameInterval = 50; // ms

    explicit RainView(QWidget *parent = nullptr);
    ~RainView() override;

    // Lays the grid over `gridArea` (the view's own size when empty) once,
    // and starts the frames. Cells outside the view are not seen.
    void start(const QString &letters, QSize gridArea = {});
    bool isRunning() const { return m_timer.isActive(); }

    const LetterRain *rain() const { return m_rain.get(); }
    const RainCanvas *canvas() const { return m_canvas.get(); }

    // One frame, as the timer runs it.
    void advance();

Q_SIGNALS:
    void frameShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void clear();

    std::unique_ptr<LetterRain> m_rain;
    std::unique_ptr<RainCanvas> m_canvas;
    std::vector<RainCell> m_cells;
    QTimer m_timer;
};

} // namespace about
