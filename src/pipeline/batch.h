#pragma once

#include "conversion.h"
#include "toolcommand.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pipeline {

// Where a batch stores one image before the name is made unique: the
// destination, a separator unless it ends in one, the input's file name
// without the part from its last dot on, ".", the format in lower case.
QString batchOutputPath(const QString &destination, const QString &input, const QString &format);

// What a finished batch says beside "Completed": "3 converted", or
// "9 converted, 1 failed" when any image produced no file; ", stopped" is
// added when the user ended it early.
QString batchSummary(int stored, int failed, bool stopped = false);

// One image of a batch as the window gives it when the image's turn comes.
struct BatchImage
{
    QString input;
    QString destination; // the folder as typed; made when missing
    QString format;      // "PNG", "JPG" or "BMP"
    Effect effect = Effect::Simple;
    int scale = 5;
};

// Converts images one after the other beside the event loop. It asks for
// each next image only when that image's turn comes, so what the user
// changes meanwhile (the list, the destination, the format, the effect,
// the scale) applies to the rest.
class Batch : public QObject
{
    Q_OBJECT

public:
    // Gives the next image, or nothing when the batch is done.
    using NextImage = std::function<std::optional<BatchImage>()>;

    explicit Batch(QObject *parent = nullptr);

    // `toolFolder` holds the tool; `tempFolder` is private to this process.
    void start(const QString &toolFolder, const QString &tempFolder, NextImage next);
    // Ends the running tool and the batch; nothing half-written is left.
    void stop();
    bool isRunning() const { return m_running; }

    // The record of the last tool run.
    const CommandLog &log() const { return m_conversion.log(); }

Q_SIGNALS:
    // `index` counts the images of this batch from 0.
    void imageStarted(int index, const QString &input);
    void imageFinished(int index, const pipeline::ConversionResult &result);
    void finished(int stored, int failed, bool stopped);

private:
    void startNext();
    void conversionFinished(const ConversionResult &result);

    Conversion m_conversion;
    NextImage m_next;
    QString m_toolFolder;
    QString m_tempFolder;
    int m_index = 0;
    int m_stored = 0;
    int m_failed = 0;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace pipeline
