#pragma once

#include "conversion.h"
#include "toolcommand.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace pipeline {

struct PreviewRequest
{
    QString image;
    Effect effect = Effect::Simple;
    int scale = 5;
    QSize area;         // the pane's size in device pixels
    QString toolFolder; // holds the tool
    QString tempFolder; // private to this process; the preview's files live here
};

// A copy of a picture reduced to fit an area, and by how much it was
// reduced (1 when the picture fits as it is).
struct ReducedCopy
{
    QString source;
    QString file; // empty when the picture is used as it is
    double factor = 1.0;
    QString error;
};

// Decodes the picture at `source` scaled to fit `area` with its
// proportions kept and writes it as PNG to `file`. A picture that already
// fits is not copied.
ReducedCopy makeReducedCopy(const QString &source, QSize area, const QString &file);

// Computes previews beside the event loop. Each request ends the run in
// progress, so only the latest choice is computed and shown. The reduced
// copy of a picture is made once and kept until another picture is asked
// for.
class Preview : public QObject
{
    Q_OBJECT

public:
    explicit Preview(QObject *parent = nullptr);
    ~Preview() override;

    void request(const PreviewRequest &request);
    // Drops the run in progress and any pending request.
    void cancel();
    bool isRunning() const { return m_busy; }
    const CommandLog &log() const { return m_conversion.log(); }

Q_SIGNALS:
    void ready(const QImage &picture);
    void failed(const QString &reason);

private:
    void advance();
    void copyReady();
    void conversionFinished(const ConversionResult &result);
    void dropCopy();

    Conversion m_conversion;
    QFutureWatcher<ReducedCopy> m_copying;
    ReducedCopy m_copy;
    PreviewRequest m_pending;
    bool m_hasPending = false;
    bool m_busy = false;
    QString m_output;
};

} // namespace pipeline
