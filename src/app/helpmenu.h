#pragma once

#include "about/identity.h"
#include "appenvironment.h"

#include <QObject>

class QAction;
class QWidget;

namespace app {

// What the Help menu and the toolbar's buttons beside it do: the online
// help, the feedback and About windows, and the update notifications, whose
// check starts about a second after the window opens.
class HelpMenu : public QObject
{
    Q_OBJECT

public:
    // `window` owns the menu and the windows it opens.
    HelpMenu(QWidget *window, const AppEnvironment &environment, const about::Identity &identity,
             QAction *notificationsAction);

public Q_SLOTS:
    void openHelp();
    void sendFeedback();
    void showAbout();

private:
    QWidget *m_window;
    AppEnvironment m_environment;
    about::Identity m_identity;
};

} // namespace app
