#include "app/commandline.h"
#include "app/mainwindow.h"
#include "pipeline/privatefolder.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/namedmutex.h"
#include "platform/quitsignals.h"
#include "platform/shell.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    const platform::NamedMutex instanceMarker(QStringLiteral("KELDARO_Tessaloom"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaloom"));
    // The name of the installed desktop entry, which gives the window its icon
    // and its place in the desktop's lists.
    QApplication::setDesktopFileName(QStringLiteral(TESSALOOM_APP_ID));

    // A JPEG cut short is marked in the list; the decoder's own word on it
    // would only reach a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    // Folders that runs killed outright left behind, whose owners are gone.
    pipeline::PrivateFolder::removeLeftovers();
    // Asked to end by the desktop or a terminal: end as "Exit" does.
    platform::QuitSignals quitSignals;

    platform::QtDialogs dialogs;
    platform::DesktopShell shell;
    app::MainWindow form(
        {platform::applicationFolder(), QApplication::applicationFilePath(), dialogs, shell});
    QObject::connect(&form, &app::MainWindow::terminateRequested, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &form,
                     &app::MainWindow::close);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &application,
                     &QApplication::quit, Qt::QueuedConnection);
    form.show();
    // Files given on the command line, or by "Open with" in a file manager.
    form.addPaths(app::commandLinePaths(QApplication::arguments()));
    return QApplication::exec();
}
