#pragma once

#include "updatecheck.h"
#include "updatenotice.h"

#include <QObject>
#include <QPointer>

#include <chrono>

class QAction;
class QWidget;

namespace desktop {
class Shell;
}

namespace update {

// The main window's side of the update check: about a second after the
// window opens it starts the check; when the check reports, it enables the
// "Update Notifications" item (which toggles ShowUpdate from then on) and
// opens the notice when one is due. Give it the main window as parent; when
// the window goes, a check still waiting on the network ends at once.
class UpdateNotifications : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString productName;
        UpdateCheckSetup check;
        std::chrono::milliseconds startDelay = std::chrono::seconds(1);
        std::chrono::milliseconds noticeTick = std::chrono::seconds(1);
    };

    UpdateNotifications(QWidget *mainWindow, QAction *notificationsAction, desktop::Shell &shell,
                        web::SiteClient &site, Setup setup);
    ~UpdateNotifications() override;

    bool isCheckDone() const { return m_check.isDone(); }
    // Only after isCheckDone().
    const UpdateCheckResult &result() const { return m_check.result(); }
    UpdateNotice *notice() const { return m_notice; }

Q_SIGNALS:
    // The check is over and the menu item enabled; the notice, if due, is open.
    void checkFinished();

private:
    void checkEnded();
    void setShowUpdate(bool on);

    QWidget *m_mainWindow;
    QPointer<QAction> m_action;
    desktop::Shell &m_shell;
    Setup m_setup;
    UpdateCheck m_check;
    QPointer<UpdateNotice> m_notice;
};

} // namespace update
