#include "preview.h"

#include "files.h"

#include "imagelist/imagefiles.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent>

namespace pipeline {

ReducedCopy makeReducedCopy(const QString &source, QSize area, const QString &file)
{
    ReducedCopy copy;
    copy.source = source;
    QImageReader reader(source);
    reader.setAutoTransform(true);
    if (QString refusal = imagelist::checkDecodeBudget(reader); !refusal.isEmpty()) {
        copy.error = refusal;
        return copy;
    }
    QSize size = reader.size();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid() || area.isEmpty() ||
        (size.width() <= area.width() && size.height() <= area.height()))
        return copy; // the picture is previewed at its own size
    const QSize fitted = size.scaled(area, Qt::KeepAspectRatio).expandedTo({1, 1});
    // The reader scales before it rotates.
    reader.setScaledSize(reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                             ? fitted.transposed()
                             : fitted);
    const QImage image = reader.read();
    if (image.isNull()) {
        copy.error = reader.errorString();
        return copy;
    }
    QImageWriter writer(file, "png");
    writer.setCompression(1); // read once by the tool, then removed
    if (!writer.write(image)) {
        copy.error = writer.errorString();
        return copy;
    }
    copy.file = file;
    copy.factor = double(size.width()) / image.width();
    return copy;
}

Preview::Preview(QObject *parent) : QObject(parent)
{
    connect(&m_copying, &QFutureWatcher<ReducedCopy>::finished, this, &Preview::copyReady);
    connect(&m_conversion, &Conversion::finished, this, &Preview::conversionFinished);
}

Preview::~Preview()
{
    m_copying.waitForFinished();
    if (m_copying.isStarted() && m_copying.future().resultCount() > 0 &&
        m_copying.result().file != m_copy.file)
        QFile::remove(m_copying.result().file);
    dropCopy();
}

void Preview::request(const PreviewRequest &request)
{
    m_pending = request;
    m_hasPending = true;
    if (m_conversion.isRunning())
        m_conversion.stop(); // advance() follows when it has ended
    else if (!m_busy)
        advance();
}

void Preview::cancel()
{
    m_hasPending = false;
    if (m_conversion.isRunning())
        m_conversion.stop();
}

void Preview::dropCopy()
{
    if (!m_copy.file.isEmpty())
        QFile::remove(m_copy.file);
    m_copy = {};
}

void Preview::advance()
{
    if (!m_hasPending) {
        m_busy = false;
        return;
    }
    m_busy = true;
    if (m_pending.image != m_copy.source || !m_copy.error.isEmpty()) {
        dropCopy();
        const QString file =
            uniqueFileName(m_pending.tempFolder + QStringLiteral("/preview-source.png"));
        m_copying.setFuture(
            QtConcurrent::run(makeReducedCopy, m_pending.image, m_pending.area, file));
        return;
    }
    m_hasPending = false;
    const PreviewRequest request = m_pending;
    ConversionJob job;
    job.input = m_copy.file.isEmpty() ? m_copy.source : m_copy.file;
    m_output = uniqueFileName(request.tempFolder + QStringLiteral("/preview.png"));
    job.output = m_output;
    job.effect = request.effect;
    job.scale = request.scale;
    // The tool's blocks are 100 / scale pixels whatever the picture's size:
    // on the reduced copy the scale grows by the reduction, so the blocks
    // fall where they will in the full-size result.
    job.simpleFactor = m_copy.factor;
    job.toolFolder = request.toolFolder;
    job.tempFolder = request.tempFolder;
    m_conversion.start(job);
}

void Preview::copyReady()
{
    m_copy = m_copying.result();
    if (!m_copy.error.isEmpty() && m_hasPending && m_pending.image == m_copy.source) {
        m_hasPending = false;
        m_busy = false;
        Q_EMIT failed(m_copy.error);
        return;
    }
    advance();
}

void Preview::conversionFinished(const ConversionResult &result)
{
    if (result.stored) {
        QImageReader reader(m_output, "png");
        const QImage picture = reader.read();
        QFile::remove(m_output);
        // A newer request makes this picture stale.
        if (!m_hasPending) {
            if (picture.isNull())
                Q_EMIT failed(reader.errorString());
            else
                Q_EMIT ready(picture);
        }
    } else if (!result.stopped && !m_hasPending) {
        Q_EMIT failed(result.failure);
    }
    advance();
}

} // namespace pipeline
