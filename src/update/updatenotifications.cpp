/*
 * Ties the update check to the main window's menu item and to the notice. A delayed timer starts
 * the check, checkEnded() turns its result into the item's state and, when due, a notice, and
 * setShowUpdate() later writes the user's choice to the check's store.
 */
#include "updatenotifications.h"

#include "updatestore.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace update {

UpdateNotifications::UpdateNotifications(QWidget *mainWindow, QAction *notificationsAction,
                                         desktop::Shell &shell, web::SiteClient &site, Setup setup)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_action(notificationsAction), m_shell(shell),
      m_setup(std::move(setup)), m_check(m_setup.check, site)
{
    if (m_action) {
        m_action->setCheckable(true);
        m_action->setChecked(true);
        m_action->setEnabled(false);
        // triggered() comes from the user's click and not from setChecked(), so unticking the item
        // in checkEnded() writes nothing to the store.
        connect(m_action, &QAction::triggered, this, &UpdateNotifications::setShowUpdate);
    }
    connect(&m_check, &UpdateCheck::finished, this, &UpdateNotifications::checkEnded);
    // m_check is the timer's context, so destroying this object first cancels the start.
    QTimer::singleShot(m_setup.startDelay, &m_check, &UpdateCheck::start);
}

UpdateNotifications::~UpdateNotifications() = default;

void UpdateNotifications::checkEnded()
{
    const UpdateCheckResult &result = m_check.result();
    if (m_action) {
        m_action->setEnabled(true);
        if (result.showUpdate == 0)
            m_action->setChecked(false);
    }
    if (result.updateAvailable && !m_notice) {
        m_notice = new UpdateNotice(
            {m_setup.productName, result.latestVersion, result.downloadUrl, m_setup.check.host},
            m_shell, m_mainWindow);
        m_notice->open(m_setup.noticeTick);
    }
    Q_EMIT checkFinished();
}

void UpdateNotifications::setShowUpdate(bool on)
{
    // Takes effect from the next start; the item is usable only once the
    // check is over.
    if (!m_check.isDone())
        return;
    if (UpdateStore *store = m_check.store())
        store->writeInteger(updatekeys::ShowUpdate, on ? 1 : 0);
}

} // namespace update
