#include "app/mainwindow.h"
#include "pipeline/privatefolder.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/namedmutex.h"
#include "platform/quitsignals.h"
#include "platform/shell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::NamedMutex instanceMarker(QStringLiteral("KELDARO_Tessaloom"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaloom"));
    QApplication::setDesktopFileName(QStringLiteral("tessaloom"));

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
    return QApplication::exec();
}
