#include "imagechecker.h"

#include <QtConcurrent>

namespace imagelist {

ImageChecker::ImageChecker(QObject *parent) : QObject(parent) {}

ImageChecker::~ImageChecker()
{
    for (const Entry &entry : std::as_const(m_queue)) {
        entry.watcher->cancel();
        entry.watcher->waitForFinished();
    }
}

namespace {

std::variant<ImageFacts, QString> check(const platform::FileName &file)
{
    if (!file.isOpenable())
        return refusalReason(file);
    return inspectImage(file.openable());
}

} // namespace

void ImageChecker::inspect(const QList<platform::FileName> &files)
{
    if (files.isEmpty())
        return;
    const bool wasBusy = isBusy();
    for (const platform::FileName &file : files) {
        auto *watcher = new QFutureWatcher<std::variant<ImageFacts, QString>>(this);
        // Every finished check hands out what is ready at the front.
        connect(watcher, &QFutureWatcherBase::finished, this, &ImageChecker::deliver);
        watcher->setFuture(QtConcurrent::run(&m_pool, check, file));
        m_queue.append({file, watcher});
    }
    if (!wasBusy)
        Q_EMIT busyChanged(true);
}

void ImageChecker::deliver()
{
    // A slot may open a message box whose event loop lets further checks
    // finish; those wait for this loop, so the order holds.
    if (m_delivering)
        return;
    m_delivering = true;
    bool handedOut = false;
    while (!m_queue.isEmpty() && m_queue.first().watcher->isFinished()) {
        handedOut = true;
        const Entry entry = m_queue.takeFirst();
        const std::variant<ImageFacts, QString> result = entry.watcher->result();
        entry.watcher->deleteLater();
        if (const ImageFacts *facts = std::get_if<ImageFacts>(&result))
            Q_EMIT accepted(entry.file, facts->size, pictureWarning(*facts));
        else
            Q_EMIT refused(entry.file, std::get<QString>(result));
    }
    m_delivering = false;
    if (handedOut && m_queue.isEmpty())
        Q_EMIT busyChanged(false);
}

} // namespace imagelist
