#pragma once

#include "imagefiles.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <variant>

namespace imagelist {

// Checks pictures for the list on worker threads, one per core, and hands
// out the results in the order the pictures were given, so rows and error
// messages come in that order while the window keeps answering.
//
// The checks run on a pool of their own. Qt scales and converts large
// images in the window's thread with the help of the global pool and waits
// for it; behind a queue of checks of large photos, the window would not
// paint until the last had begun.
class ImageChecker : public QObject
{
    Q_OBJECT

public:
    explicit ImageChecker(QObject *parent = nullptr);
    // Waits for the checks under way; those not begun are dropped.
    ~ImageChecker() override;

    void inspect(const QList<platform::FileName> &files);
    bool isBusy() const { return !m_queue.isEmpty(); }

Q_SIGNALS:
    // `warning` says why only part of the picture can be read; empty for
    // a whole one.
    void accepted(const platform::FileName &file, QSize size, const QString &warning);
    void refused(const platform::FileName &file, const QString &message);
    // Work began, or everything given has been handed out.
    void busyChanged(bool busy);

private:
    void deliver();

    struct Entry
    {
        platform::FileName file;
        QFutureWatcher<std::variant<ImageFacts, QString>> *watcher;
    };
    QThreadPool m_pool; // the checks' alone
    QList<Entry> m_queue;
    bool m_delivering = false;
};

} // namespace imagelist
