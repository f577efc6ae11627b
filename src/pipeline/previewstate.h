#pragma once

#include "preview.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QImage;

namespace pipeline {

// What the window and the runner are like as an event comes: the current
// row's picture, the pane and whether work is under way.
struct PreviewScene
{
    QString image = {};      // the current row's picture; empty: no current row
    QSize imageSize = {};    // its upright size
    QList<QRect> areas = {}; // its regions
    QSize paneArea = {};     // the pane's size in device pixels
    bool paneHidden = true;
    bool running = false;      // the runner works on a request
    bool batchRunning = false; // the batch's texts hold the status bar
};

// What is to be done after an event, in the order of the fields.
struct PreviewSteps
{
    enum class Pane
    {
        Keep,
        Reveal,
        Hide
    };
    bool cancel = false;    // the runner drops its work
    bool clearPane = false; // the pane's picture goes
    Pane pane = Pane::Keep;
    bool showPicture = false;              // the picture that came goes on the pane
    std::optional<QString> status;         // for the status bar; empty clears it
    std::optional<PreviewRequest> request; // for the runner
    // Then PreviewState::request() with the scene as these steps left it:
    // a pane just opened has another size.
    bool thenRequest = false;

    friend bool operator==(const PreviewSteps &, const PreviewSteps &) = default;
};

// Decides what the preview pane shows and what the runner is asked, from
// the events of the list, the pane, the runner and the batch: a preview of
// the current row's picture, or one being made of it, or nothing; never a
// picture of another. The newest request wins: what comes of an older one
// for another row, or of the whole picture while a part is asked for (or
// the other way), is dropped. A pane with nothing to show closes. The
// status bar says a preview is being made, outside a batch, and clears
// when it is shown. It knows no widget: the caller carries out the steps.
class PreviewState
{
public:
    // `privateFolder` gives the folder the preview's files go in, made when
    // first asked for; empty when none can be made.
    PreviewState(QString toolFolder, std::function<QString()> privateFolder);

    bool isEnabled() const { return m_enabled; }
    // The pane shows a part of the picture at full size.
    bool isActualSize() const { return m_actualSize; }
    // What the pane's picture shows; empty while it shows none.
    const PreviewRequest &shown() const { return m_shown; }
    // The latest request.
    const PreviewRequest &asked() const { return m_asked; }

    PreviewSteps setEnabled(bool enabled, const PreviewScene &scene);
    // A new effect, scale or block size previews the current row anew.
    PreviewSteps setLook(Effect effect, int scale, int blockSize, const PreviewScene &scene);
    // Previews the current row: the pane opens, then request() asks for
    // the picture at the pane's size. `announce`: the status bar says a
    // preview is being made. Previews the program makes of itself (a new
    // pane size, the end of a batch) say nothing.
    PreviewSteps ask(const PreviewScene &scene, bool announce);
    // The request ask() prepared, for the pane as it is now; nothing when
    // the same one is being made already.
    PreviewSteps request(const PreviewScene &scene);
    // Another row became current, or rows went.
    PreviewSteps currentMoved(const PreviewScene &scene);
    // The pane settled at a new size; `copyFits`: the runner's copy of the
    // picture serves it as well as a new one would.
    PreviewSteps paneResized(const PreviewScene &scene, bool copyFits);
    PreviewSteps setActualSize(bool on, const PreviewScene &scene);
    // A double click at this fraction of the fitted picture: that point at
    // full size.
    PreviewSteps showActualSizeAt(QPointF fraction, const PreviewScene &scene);
    // The full-size picture was dragged by this many device pixels.
    PreviewSteps pan(QPoint by, const PreviewScene &scene);
    PreviewSteps ready(const QImage &picture, const PreviewRequest &request,
                       const PreviewScene &scene);
    PreviewSteps failed(const QString &reason, const PreviewRequest &request,
                        const PreviewScene &scene);
    // Drops the preview being made; a pane opened with nothing to show
    // closes.
    PreviewSteps cancel();
    // The batch's texts take the status bar: a preview asked for before
    // does not clear them when it comes.
    void batchStarted();
    // Settings changed while a preview could not follow, or a scale the
    // batch raised: the pane shows what is chosen now.
    PreviewSteps batchFinished(const PreviewScene &scene);

private:
    void clearPane(PreviewSteps &steps);
    void hideEmptyPane(PreviewSteps &steps) const;
    // The part of the picture a 1:1 view shows now.
    QRect actualSizeRegion(const PreviewScene &scene);

    QString m_toolFolder;
    std::function<QString()> m_privateFolder;
    Effect m_effect = Effect::Simple;
    int m_scale = 5;
    int m_blockSize = 0;
    bool m_enabled = false;
    bool m_actualSize = false;
    QString m_centreOf; // the picture the 1:1 view's centre is a point of
    QPoint m_centre;
    bool m_announced = false; // the status bar waits for the preview asked for
    bool m_paneEmpty = true;  // the pane shows no picture
    // Between ask() and request().
    struct Asking
    {
        QString tempFolder;
        bool announce = false;
    };
    std::optional<Asking> m_asking;
    PreviewRequest m_asked;
    PreviewRequest m_shown;
};

} // namespace pipeline
