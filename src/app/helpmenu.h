#pragma once

#include "appenvironment.h"
#include "identity/identity.h"

#include <QObject>

class QAction;
class QWidget;

namespace app {

// What the Help menu and the toolbar's buttons beside it do: the online
// help, the feedback and About windows, and the update notifications, whose
// check starts about a second after the window opens when the environment
// asks for it.
class HelpMenu : public QObject
{
    Q_OBJECT

public:
    // `window` owns the menu and the windows it opens.
    HelpMenu(QWidget *window, const AppEnvironment &environment, const identity::Identity &identity,
             QAction *notificationsAction);

public Q_SLOTS:
    void openHelp();
    void sendFeedback();
    void showAbout();

private:
    QWidget *m_window;
    AppEnvironment m_environment;
    identity::Identity m_identity;
};

} // namespace app
