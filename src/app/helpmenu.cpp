#include "helpmenu.h"

#include "about/aboutdialog.h"
#include "feedback/feedbackdialog.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "web/postform.h"
#include "web/siteaddress.h"
#include "web/updatenotifications.h"
#include "web/updatestore.h"

#include <utility>

namespace app {

HelpMenu::HelpMenu(QWidget *window, const AppEnvironment &environment,
                   const about::Identity &identity, QAction *notificationsAction)
    : QObject(window), m_window(window), m_environment(environment), m_identity(identity)
{
    // The check ends at once when the window goes.
    web::UpdateNotifications::Setup updates;
    updates.productName = m_identity.productName;
    updates.check.title = m_identity.title;
    updates.check.version = m_identity.version;
    updates.check.storeFolder = web::defaultUpdateStoreFolder(m_identity.companyName);
    new web::UpdateNotifications(window, notificationsAction, m_environment.shell,
                                 std::move(updates));
}

void HelpMenu::openHelp()
{
    const QUrl page = web::helpPageAddress(m_identity.productName);
    if (!m_environment.shell.openUrl(page))
        m_environment.dialogs.showMessage(
            m_window,
            page.toString() +
                QStringLiteral("\r\rThe desktop has no web browser to open the help."),
            QStringLiteral("ERROR"), platform::MessageIcon::Error);
}

void HelpMenu::sendFeedback()
{
    // A new, empty window each time.
    feedback::FeedbackDialog dialog({m_identity.productName, m_identity.title, m_identity.version},
                                    m_environment.dialogs, m_environment.shell, web::systemPost(),
                                    web::siteHost(), m_window);
    dialog.exec();
}

void HelpMenu::showAbout()
{
    // A new window each time: it is modal and frees itself when it closes.
    auto *about =
        new about::AboutDialog({m_identity, m_window->windowIcon(), m_environment.applicationFolder,
                                web::siteHost(), m_environment.dialogs, m_environment.shell},
                               m_window);
    about->show();
}

} // namespace app
