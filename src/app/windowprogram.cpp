#include "windowprogram.h"

#include "app/mainwindow.h"
#include "cli/commandline.h"
#include "desktop/desktopnotifier.h"
#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "identity/identity.h"
#include "pipeline/privatefolder.h"
#include "platform/folders.h"
#include "platform/instancemarker.h"
#include "platform/quitsignals.h"
#include "platform/sessionbus.h"
#include "platform/translations.h"
#include "web/siteclient.h"

#include <QApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>

namespace app {

namespace {

// A bus on the same machine greets back within milliseconds.
constexpr std::chrono::milliseconds BusDeadline{1500};

} // namespace

int runWindow(int &argc, char **argv, const ProgramSetup &setup)
{
    const platform::InstanceMarker instanceMarker(QStringLiteral("KELDARO_Tessaloom"));
    // Qt waits on the session bus without a bound while it builds the window
    // (the accessibility bridge asks for it); a bus that takes the
    // connection and never answers would keep the window away for minutes.
    // Asked briefly first, a silent bus is left out altogether.
    const bool busAnswers = platform::sessionBusAnswers(platform::sessionBusAddress(), BusDeadline);
    if (!busAnswers)
        platform::forgetSessionBus();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaloom"));
    // The name of the installed desktop entry, which gives the window its icon
    // and its place in the desktop's lists.
    QApplication::setDesktopFileName(setup.desktopFileName);
    // The desktop's language, where the program speaks it.
    platform::installTranslations(application);
    if (!busAnswers) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QCoreApplication::translate(
                         "app::Program", "The session bus does not answer: starting without "
                                         "accessibility and desktop notifications.")));
    }

    // A JPEG cut short is marked in the list; the decoder's own word on it
    // would only reach a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    // Folders that runs killed outright left behind, whose owners are gone.
    pipeline::PrivateFolder::removeLeftovers();
    // Asked to end by the desktop or a terminal: end as "Exit" does.
    platform::QuitSignals quitSignals;

    desktop::QtDialogs dialogs;
    desktop::DesktopShell shell;
    desktop::DesktopNotifier notifier;
    // Declared before the window, so it outlives it; its end stops any call
    // still under way.
    web::SiteClient site;
    AppEnvironment environment{platform::applicationFolder(), QApplication::applicationFilePath(),
                               dialogs, shell};
    environment.identity = identity::readIdentity(environment.executablePath);
    environment.siteHost = setup.siteHost;
    environment.site = &site;
    environment.checkForUpdates = true;
    environment.notifier = busAnswers ? &notifier : nullptr;

    MainWindow form(environment);
    QObject::connect(&form, &MainWindow::terminateRequested, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &form,
                     &MainWindow::close);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &application,
                     &QApplication::quit, Qt::QueuedConnection);
    form.show();
    // Files given on the command line, or by "Open with" in a file manager.
    // QApplication has taken its own options out of argv by now.
    form.addPaths(cli::commandLinePaths(cli::nativeArguments(argc, argv)));
    return QApplication::exec();
}

} // namespace app
