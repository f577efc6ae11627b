#pragma once

#include "pipeline/batchchoices.h"
#include "pipeline/previewstate.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>

namespace pipeline {
class Preview;
}

namespace widgets {
class ImageListWidget;
class PreviewPane;
} // namespace widgets

namespace app {

class BatchController;

// Follows the current row, the effect, the scale and the pane's size with a
// preview, during a batch too. What the pane is to show is decided by
// pipeline::PreviewState; this hands it the list's and the pane's events
// and carries out its steps on the pane, the runner and the status bar.
class PreviewController : public QObject
{
    Q_OBJECT

public:
    struct Views
    {
        widgets::ImageListWidget &list;
        widgets::PreviewPane &pane;
    };

    // `toolFolder` holds the tool and its warm worker. The preview's files
    // go in the batch's private folder; it must outlive this.
    PreviewController(const Views &views, QString toolFolder, BatchController &batch,
                      QObject *parent = nullptr);
    ~PreviewController() override;

    // Whether a click, a new effect or scale previews the current row.
    void setEnabled(bool enabled);
    // Drops the preview being made; a pane it opened with nothing to show
    // closes.
    void cancel();
    // A new effect or scale previews the current row.
    void setChoices(const pipeline::BatchChoices &choices);
    const pipeline::Preview &preview() const { return *m_preview; }
    // The pane shows a part of the picture at full size, with the effect
    // worked out on that part, instead of the whole picture fitted.
    bool isActualSize() const { return m_state.isActualSize(); }

public Q_SLOTS:
    // Previews the current row as it is now chosen, saying so in the
    // status bar.
    void updatePreview();
    void setActualSize(bool on);

Q_SIGNALS:
    void statusChanged(const QString &text);
    void logChanged(const QString &text);
    void actualSizeChanged(bool on);

private:
    pipeline::PreviewScene scene() const;
    void carryOut(const pipeline::PreviewSteps &steps);
    // Says when the 1:1 view came or went, then carries out the steps.
    void carryOutSized(bool wasActualSize, const pipeline::PreviewSteps &steps);
    void showActualSizeAt(QPointF fraction);
    void pan(QPoint by);
    void refresh();
    void ready(const QImage &picture, const pipeline::PreviewRequest &request,
               const QImage &original);
    void failed(const QString &reason, const pipeline::PreviewRequest &request);
    void batchFinished();

    Views m_views;
    QString m_toolFolder;
    BatchController &m_batch;
    std::unique_ptr<pipeline::Preview> m_preview;
    pipeline::PreviewState m_state;
};

} // namespace app
