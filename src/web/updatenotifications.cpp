/*
 * Runs the update check at startup and shows its outcome in the main window. A single timer drives
 * it: the first tick starts the check, later ticks poll until it is done, and then the timer
 * stops, the menu action is enabled and a notice may open.
 */
#include "updatenotifications.h"

#include "updatestore.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace web {

UpdateNotifications::UpdateNotifications(QWidget *mainWindow, QAction *notificationsAction,
                                         platform::Shell &shell, Setup setup)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_action(notificationsAction), m_shell(shell),
      m_setup(std::move(setup)), m_checker(m_setup.check), m_timer(new QTimer(this))
{
    if (m_action) {
        m_action->setCheckable(true);
        m_action->setChecked(true);
        // Stays disabled while the check runs, because a choice made then could not be stored.
        m_action->setEnabled(false);
        connect(m_action, &QAction::triggered, this, &UpdateNotifications::setShowUpdate);
    }
    connect(m_timer, &QTimer::timeout, this, &UpdateNotifications::poll);
    m_timer->start(m_setup.pollInterval);
}

UpdateNotifications::~UpdateNotifications() = default;

void UpdateNotifications::poll()
{
    if (!m_checker.isStarted()) {
        m_checker.start();
        return;
    }
    if (!m_checker.isDone())
        return;
    m_timer->stop();
    const UpdateCheckResult &result = m_checker.result();
    if (m_action) {
        m_action->setEnabled(true);
        // setChecked() does not emit triggered(), so showing the stored choice does not write it
        // back.
        if (result.showUpdate == 0)
            m_action->setChecked(false);
    }
    if (result.updateAvailable && !m_notice) {
        m_notice = new UpdateNotice(
            {m_setup.productName, result.latestVersion, result.downloadUrl, m_setup.check.host},
            m_shell, m_mainWindow);
        m_notice->open(m_setup.noticeTick);
    }
    // Comes with or without a notice, and after a failed check too.
    Q_EMIT checkFinished();
}

void UpdateNotifications::setShowUpdate(bool on)
{
    // Takes effect from the next start. The store belongs to the check's
    // thread until the check is over.
    if (!m_checker.isDone())
        return;
    if (UpdateStore *store = m_checker.store())
        store->writeInteger(updatekeys::ShowUpdate, on ? 1 : 0);
}

} // namespace web
