#include "helpmenu.h"

#include "about/aboutdialog.h"
#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "feedback/feedbackdialog.h"
#include "update/updatenotifications.h"
#include "update/updatestore.h"
#include "web/siteaddress.h"
#include "web/siteclient.h"

namespace app {

HelpMenu::HelpMenu(QWidget *window, const AppEnvironment &environment,
                   const identity::Identity &identity, QAction *notificationsAction)
    : QObject(window), m_window(window), m_environment(environment), m_identity(identity)
{
    if (!m_environment.checkForUpdates || !m_environment.site)
        return;
    // The check ends at once when the window goes.
    update::UpdateNotifications::Setup updates;
    updates.productName = m_identity.productName;
    updates.check.title = m_identity.title;
    updates.check.version = m_identity.version;
    updates.check.host = m_environment.siteHost;
    updates.check.storeFolder = m_environment.updateStoreFolder.isEmpty()
                                    ? update::defaultUpdateStoreFolder(m_identity.companyName)
                                    : m_environment.updateStoreFolder;
    new update::UpdateNotifications(window, notificationsAction, m_environment.shell,
                                    *m_environment.site, std::move(updates));
}

void HelpMenu::openHelp()
{
    const QUrl page = web::helpPageAddress(m_identity.productName, m_environment.siteHost);
    if (!m_environment.shell.openUrl(page))
        m_environment.dialogs.showMessage(
            m_window,
            //: %1 is the help page's address.
            tr("%1\n\nThe desktop has no web browser to open the help.").arg(page.toString()),
            //: The title of an error message box.
            tr("ERROR"), desktop::MessageIcon::Error);
}

void HelpMenu::sendFeedback()
{
    if (!m_environment.site)
        return;
    // A new, empty window each time, modal without a nested event loop; it
    // goes when it closes, ending a post still under way.
    auto *dialog =
        new feedback::FeedbackDialog(m_identity, m_environment.dialogs, m_environment.shell,
                                     *m_environment.site, m_environment.siteHost, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void HelpMenu::showAbout()
{
    // A new window each time: it is modal and frees itself when it closes.
    auto *about =
        new about::AboutDialog({m_identity, m_window->windowIcon(), m_environment.applicationFolder,
                                m_environment.siteHost, m_environment.dialogs, m_environment.shell},
                               m_window);
    about->show();
}

} // namespace app
