#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "batchrows.h"
#include "pipeline/batchchoices.h"
#include "pipeline/batchreport.h"
#include "pipeline/preview.h"

#include <memory>
#include <optional>

namespace pipeline {
class Batch;
class PrivateFolder;
struct BatchImage;
struct ConversionResult;
} // namespace pipeline

namespace widgets {
class ImageListWidget;
class PreviewPane;
} // namespace widgets

namespace app {

// Runs the batch and the preview for the main window. The batch reads the
// image list and the latest choices (setChoices()) afresh for every image,
// so what the user changes meanwhile applies to the rest, and marks the
// rows whose image failed. The preview follows the current row, the effect,
// the scale and the pane's size, during a batch too: the pane shows a
// preview of the current row's picture, or one being made of it, or
// nothing; never a picture of another. What goes on reaches the window
// through the signals.
class ConversionController : public QObject
{
    Q_OBJECT

public:
    struct Views
    {
        widgets::ImageListWidget &list;
        widgets::PreviewPane &pane;
    };

    // `toolFolder` holds the tool.
    ConversionController(const Views &views, QString toolFolder, QObject *parent = nullptr);
    ~ConversionController() override;

    bool isConverting() const;
    // Converts the list's rows in order, `parallel` images at once (0: one
    // per core; see pipeline::Batch::setParallel()), rows added meanwhile
    // included. A missing tool, a destination that is not a full path or
    // cannot be made or written, a private folder that cannot be made, or a
    // name pattern that cannot name results is reported through
    // errorOccurred() and starts nothing. With BatchScope::Failed only the rows whose picture
    // failed the last time are converted again; nothing starts when there are none.
    enum class BatchScope
    {
        All,
        Failed
    };
    void startBatch(int parallel, BatchScope scope = BatchScope::All);
    // Ends the running tools and the batch; nothing half-written is left.
    void stopBatch();
    // Drops the preview being made; a pane it opened with nothing to show
    // closes.
    void cancelPreview();
    // Whether a click, a new effect or scale previews the current row.
    void setPreviewEnabled(bool enabled);
    // The choices now; a running batch takes them from its next picture
    // on, and a new effect or scale previews the current row. The name
    // pattern is checked when a batch starts.
    void setChoices(const pipeline::BatchChoices &choices);
    const pipeline::BatchChoices &choices() const { return m_choices; }
    const pipeline::Preview &preview() const { return *m_preview; }
    // The pane shows a part of the picture at full size, with the effect
    // worked out on that part, instead of the whole picture fitted.
    bool isActualSize() const { return m_actualSize; }
    // The rows the running or last batch took, and which image each became.
    const BatchRows &batchRows() const { return m_batchRows; }

public Q_SLOTS:
    // Previews the current row as it is now chosen, saying so in the
    // status bar.
    void updatePreview();
    void setActualSize(bool on);

Q_SIGNALS:
    void errorOccurred(const QString &text);
    void statusChanged(const QString &text);
    void logChanged(const QString &text);
    void batchStarted();
    // A batch asked for at a scale of 0 converts at this one; emitted
    // before it starts, for the window to show the scale it uses.
    void scaleRaised(int scale);
    void progressChanged(int done, int total);
    // `summary` as pipeline::batchSummary() words it.
    void batchFinished(const QString &summary);
    void actualSizeChanged(bool on);
    // Follows batchFinished() with what the batch did in detail.
    void batchReported(const pipeline::BatchReport &report);

private:
    QString privateFolder();
    void hideEmptyPane();
    // `announce`: the status bar says a preview is being made and clears
    // when it is shown. Previews the program makes of itself (a new pane
    // size, the end of a batch) say nothing.
    void requestPreview(bool announce);
    void selectionMoved();
    void refreshPreview();
    QSize paneArea() const; // in device pixels
    // The part of `image` a 1:1 view shows now.
    QRect actualSizeRegion(const QString &image);
    void showActualSizeAt(QPointF fraction);
    void pan(QPoint by);
    void previewReady(const QImage &picture, const pipeline::PreviewRequest &request,
                      const QImage &original);
    void previewFailed(const QString &reason, const pipeline::PreviewRequest &request);
    std::optional<pipeline::BatchImage> nextImage();
    void imageStarted(int index, const platform::FileName &input);
    void imageFinished(int index, const pipeline::ConversionResult &result);
    void reportProgress();
    void finished(int stored, int failed, bool stopped);

    Views m_views;
    QString m_toolFolder;
    // Declared first, so it goes last: the batch and the preview end their
    // tools before the folder they work in is removed.
    std::unique_ptr<pipeline::PrivateFolder> m_tempFolder; // made when first needed
    std::unique_ptr<pipeline::Batch> m_batch;
    std::unique_ptr<pipeline::Preview> m_preview;
    BatchRows m_batchRows; // the rows the running or last batch took
    pipeline::BatchChoices m_choices;
    QString m_destination; // where the running batch stores, absolute
    pipeline::BatchReport m_report;
    int m_started = 0;
    int m_done = 0;
    bool m_previewEnabled = false;
    bool m_actualSize = false;
    QString m_centreOf; // the picture the 1:1 view's centre is a point of
    QPoint m_centre;
    bool m_announced = false;         // the status bar waits for the preview asked for
    pipeline::PreviewRequest m_asked; // the latest request
    pipeline::PreviewRequest m_shown; // what the pane's picture shows
};

} // namespace app
