#pragma once

#include "identity/identity.h"

#include <QString>

#include <optional>

namespace desktop {
class DesktopNotifier;
class Dialogs;
class Shell;
} // namespace desktop

namespace web {
class SiteClient;
}

namespace app {

// What the main window is given from outside: where it lives, who the
// program is, and the services it talks to the desktop and the maker's
// site through. main() builds the program's own; tests and the smoke
// programs build theirs. Left at their defaults, the fields below the
// services mean: identity read from the executable, no site client (so
// nothing is ever sent) and no update check.
struct AppEnvironment
{
    QString applicationFolder; // holds gmic/, license.txt, maybe settings.ini
    QString executablePath;    // started again by "Reset to Defaults"
    desktop::Dialogs &dialogs;
    desktop::Shell &shell;
    std::optional<identity::Identity> identity{};
    QString siteHost{};              // the maker's web site, without a scheme
    web::SiteClient *site = nullptr; // posts to the site; outlives the window
    bool checkForUpdates = false;    // the update check about a second after opening
    QString updateStoreFolder{};     // the update store's; empty: the user's configuration
    // Tells the desktop of batches while the window is not active; none:
    // the desktop hears nothing. Outlives the window.
    desktop::DesktopNotifier *notifier = nullptr;
};

} // namespace app
