#pragma once

#include "faces/facefinder.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace faces {

// What the search found in one picture: its faces, or why it could not be
// searched.
struct PictureFaces
{
    QList<QRect> faces;
    QString error;
};

// Finds the faces in a list of pictures beside the event loop, one picture
// after another on a thread of the global pool, each as findFaces() does.
// Tells each picture's outcome in the list's order, then finished(); after
// finished() nothing more comes until the next start(). Destroying it while
// it runs is safe: the thread stops after the picture it is searching.
class FaceSearch : public QObject
{
    Q_OBJECT

public:
    explicit FaceSearch(const QString &cascadeFolder = defaultCascadeFolder(),
                        QObject *parent = nullptr);
    ~FaceSearch() override;

    // Searches the pictures; a search still running is cancelled first (its
    // finished() comes before the new search's first signal).
    void start(const QStringList &paths);
    // Ends the search at once: finished() comes before this returns, and
    // nothing after it. Nothing happens when no search runs.
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // The faces of paths[index], in its upright full-size pixels (none is an
    // empty list).
    void found(int index, const QList<QRect> &faces);
    // paths[index] could not be searched, with the reason.
    void failed(int index, const QString &reason);
    // After each picture: how many of the total are done.
    void progressChanged(int done, int total);
    void finished();

private:
    void takeResult(int index);
    void end();

    QString m_cascadeFolder;
    QFutureWatcher<PictureFaces> m_watcher;
    quint64 m_run = 0; // counts the searches started
    int m_total = 0;
    int m_done = 0;
    bool m_running = false;
};

} // namespace faces
