#pragma once

#include "conversion.h"

#include "metadata/colourprofile.h"
#include "toolcommand.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>

namespace pipeline {

class ToolWorker;

struct PreviewRequest
{
    QString image;
    Effect effect = DefaultEffect;
    int scale = DefaultScale;
    QSize area;         // the pane's size in device pixels
    QString toolFolder; // holds the tool and its warm worker
    QString tempFolder; // private to this process; the preview's files live here
    // For a 1:1 view: the part of the picture, in its own pixels upright, to
    // show at full size (see cutForRegion()). Empty: the whole picture,
    // reduced to fit `area`.
    QRect region = {};
    // Blocks of this many pixels of the picture in place of the scale (0:
    // the scale counts).
    int blockSize = 0;
    // The parts of the picture to pixelate, in its own pixels upright
    // (as the list shows it); empty: the whole picture.
    QList<QRect> areas = {};

    friend bool operator==(const PreviewRequest &, const PreviewRequest &) = default;
};

// A copy of a picture reduced to fit an area, and by how much it was
// reduced (1 when the picture fits as it is); or a cut of it at full size
// for a region (see cutRegion()).
struct ReducedCopy
{
    QString source;
    QString file;   // empty when the picture is used as it is
    QSize original; // the picture's size as shown, upright
    QSize size;     // the copy's size; the original's when there is no copy
    double factor = 1.0;
    double factorY = 0.0; // Simple's factor down a cut, when not `factor`
    // Of 8 bits a channel without transparency: the effect's result then
    // needs no PNG (see Preview).
    bool opaque = false;
    // What the effect runs on, as a viewer shows it (its colours in sRGB):
    // what a comparison shows.
    QImage picture;
    // What the picture's colours are: the effect's result is shown through
    // it, as the stored result is.
    metadata::ColourProfile profile;
    // A cut's region, the rectangle cut around it, and what the cut was made
    // for; all empty for a reduced copy.
    QRect region;
    QRect cut;
    Effect effect = Effect::Simple;
    int scale = 0;
    int blockSize = 0;
    QString error;
};

// The size a picture of `original` size is previewed at in `area`: its own
// when it fits, else reduced to fit with its proportions kept.
QSize previewSize(QSize original, QSize area);

// Decodes the picture at `source` scaled to fit `area` with its
// proportions kept and writes it to a new file in `folder`: a PPM when it is
// opaque (the tool reads it at once), else a PNG. A picture that already
// fits is not copied.
ReducedCopy makeReducedCopy(const QString &source, QSize area, const QString &folder);

// Decodes the part of the picture at `source` that the effect needs to show
// `region` at full size (cutForRegion()), and no more where the format
// allows, and writes it to a new file in `folder` as makeReducedCopy() does.
ReducedCopy cutRegion(const QString &source, const QRect &region, Effect effect, int scale,
                      const QString &folder, int blockSize = 0);

// Computes previews beside the event loop. Requests that come while one is
// computed replace each other, none waits in a queue: the latest follows.
// A run of the same picture finishes and is shown, so a moving slider
// shows each step that could be computed, unless it takes long; a run of
// another picture ends at once. The reduced copy of a picture is made once
// and kept until another picture, or a pane of another size, is asked for.
// The effect runs in G'MIC kept warm in a worker process, or in the
// command-line tool when there is no worker. A request for a region of the
// picture (a 1:1 view) runs on a cut of it at full size instead, which is
// kept as long as the region, the effect and the scale stay; the reduced
// copy stays meanwhile for the whole picture's next preview. Blocks in
// pixels keep their place and size on the reduced copy, and a cut of the
// picture starts on a block's edge. A request with areas pixelates only
// them (on the reduced copy each widened to its whole pixels), as the stored
// result does; what shows none of them shows the picture as it is.
class Preview : public QObject
{
    Q_OBJECT

public:
    explicit Preview(QObject *parent = nullptr);
    ~Preview() override;

    // Starts the worker of the tool in `toolFolder`, so that the first
    // preview does not wait for G'MIC to load.
    void warmUp(const QString &toolFolder);
    void request(const PreviewRequest &request);
    // Drops the run in progress and any pending request.
    void cancel();
    bool isRunning() const { return m_busy; }
    // The copy in hand serves a preview of `image` in `area` as well as a
    // new one would: a new pane size that changes nothing needs no run.
    bool hasCopyFor(const QString &image, QSize area) const;
    const CommandLog &log() const { return m_conversion.log(); }
    // The worker, once a request or warmUp() has made it.
    ToolWorker *worker() const { return m_worker.get(); }

Q_SIGNALS:
    // `request` is what the picture shows; `original` is what the effect ran
    // on, pixel for pixel in the picture's place.
    void ready(const QImage &picture, const pipeline::PreviewRequest &request,
               const QImage &original);
    void failed(const QString &reason, const pipeline::PreviewRequest &request);

private:
    void useWorkerOf(const QString &toolFolder);
    void advance();
    void copyReady();
    void conversionFinished(const ConversionResult &result);
    void showUntouched(); // a picture none of whose areas lies on what is shown
    void dropCopy();
    void dropCut();
    bool hasCutFor(const PreviewRequest &request) const;
    qint64 patience() const; // ms

    // Declared before the conversion that runs in it, so it outlives it.
    std::unique_ptr<ToolWorker> m_worker;
    QString m_workerFolder;
    Conversion m_conversion;
    QFutureWatcher<ReducedCopy> m_copying;
    ReducedCopy m_copy;
    ReducedCopy m_cut; // for the region asked for last
    PreviewRequest m_pending;
    PreviewRequest m_running;
    QElapsedTimer m_runClock;
    QTimer m_patience;           // ends a slow run once a newer request waits
    qint64 m_lastRunTime = 0;    // ms, of the last run that gave a picture
    qint64 m_slowestRunTime = 0; // ms, of the slowest
    bool m_givenUp = false;      // the running one is being ended
    bool m_hasPending = false;
    bool m_showsUntouched = false; // showUntouched() follows for the running one
    bool m_busy = false;
    QString m_output;
};

} // namespace pipeline

Q_DECLARE_METATYPE(pipeline::PreviewRequest)
