#include "batch.h"

#include "files.h"

#include <QDir>

namespace pipeline {

QString batchOutputPath(const QString &destination, const QString &input, const QString &format)
{
    const QString name = input.mid(input.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    QString folder = destination;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + base + QLatin1Char('.') + format.toLower();
}

QString batchSummary(int stored, int failed, bool stopped)
{
    QString text = QStringLiteral("%1 converted").arg(stored);
    if (failed > 0)
        text += QStringLiteral(", %1 failed").arg(failed);
    if (stopped)
        text += QStringLiteral(", stopped");
    return text;
}

Batch::Batch(QObject *parent) : QObject(parent)
{
    connect(&m_conversion, &Conversion::finished, this, &Batch::conversionFinished);
}

void Batch::start(const QString &toolFolder, const QString &tempFolder, NextImage next)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_stopping = false;
    m_next = std::move(next);
    m_toolFolder = toolFolder;
    m_tempFolder = tempFolder;
    m_index = 0;
    m_stored = 0;
    m_failed = 0;
    // The first image's turn comes after the window has shown that the
    // batch is under way.
    QMetaObject::invokeMethod(this, &Batch::startNext, Qt::QueuedConnection);
}

void Batch::stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    if (m_conversion.isRunning())
        m_conversion.stop(); // the batch ends when the conversion reports
}

void Batch::startNext()
{
    const std::optional<BatchImage> image = m_stopping ? std::nullopt : m_next();
    if (!image) {
        m_running = false;
        Q_EMIT finished(m_stored, m_failed, m_stopping);
        return;
    }
    // A destination typed meanwhile may not exist yet; whether it could be
    // made shows in the image failing.
    QDir().mkpath(image->destination);
    ConversionJob job;
    job.input = image->input;
    job.output = uniqueFileName(batchOutputPath(image->destination, image->input, image->format));
    job.effect = image->effect;
    job.scale = image->scale;
    job.toolFolder = m_toolFolder;
    job.tempFolder = m_tempFolder;
    Q_EMIT imageStarted(m_index, image->input);
    m_conversion.start(job);
}

void Batch::conversionFinished(const ConversionResult &result)
{
    if (result.stored)
        ++m_stored;
    else if (!result.stopped)
        ++m_failed;
    Q_EMIT imageFinished(m_index, result);
    ++m_index;
    startNext();
}

} // namespace pipeline
