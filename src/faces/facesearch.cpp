#include "facesearch.h"

#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace faces {

FaceSearch::FaceSearch(const QString &cascadeFolder, QObject *parent)
    : QObject(parent), m_cascadeFolder(cascadeFolder)
{
    connect(&m_watcher, &QFutureWatcher<PictureFaces>::resultReadyAt, this,
            &FaceSearch::takeResult);
    connect(&m_watcher, &QFutureWatcher<PictureFaces>::finished, this, &FaceSearch::end);
}

FaceSearch::~FaceSearch()
{
    // The thread holds nothing of this object: it sees the cancellation
    // before its next picture and ends.
    m_watcher.cancel();
}

void FaceSearch::start(const QStringList &paths)
{
    cancel();
    ++m_run;
    m_total = int(paths.size());
    m_done = 0;
    m_running = true;
    // Setting the new future drops what the old one still had queued.
    m_watcher.setFuture(QtConcurrent::run(
        [](QPromise<PictureFaces> &promise, const QStringList &pictures, const QString &folder) {
            for (int index = 0; index < pictures.size(); ++index) {
                if (promise.isCanceled())
                    return;
                PictureFaces outcome;
                auto faces = findFaces(pictures[index], folder);
                if (auto *error = std::get_if<QString>(&faces))
                    outcome.error = *error;
                else
                    outcome.faces = std::get<QList<QRect>>(faces);
                promise.addResult(std::move(outcome), index);
            }
        },
        paths, m_cascadeFolder));
}

void FaceSearch::cancel()
{
    if (!m_running)
        return;
    m_watcher.cancel();
    end();
}

void FaceSearch::takeResult(int index)
{
    if (!m_running)
        return;
    const PictureFaces outcome = m_watcher.resultAt(index);
    // A receiver may cancel, start anew or delete this search.
    const QPointer<FaceSearch> alive(this);
    const quint64 run = m_run;
    if (outcome.error.isEmpty())
        Q_EMIT found(index, outcome.faces);
    else
        Q_EMIT failed(index, outcome.error);
    if (alive && m_running && m_run == run)
        Q_EMIT progressChanged(++m_done, m_total);
}

void FaceSearch::end()
{
    if (!m_running)
        return;
    m_running = false;
    Q_EMIT finished();
}

} // namespace faces
