#include "app/mainwindow.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/namedmutex.h"
#include "platform/shell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const platform::NamedMutex instanceMarker(QStringLiteral("KELDARO_Tessaloom"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaloom"));
    QApplication::setDesktopFileName(QStringLiteral("tessaloom"));

    platform::QtDialogs dialogs;
    platform::DesktopShell shell;
    app::MainWindow form(
        {platform::applicationFolder(), QApplication::applicationFilePath(), dialogs, shell});
    QObject::connect(&form, &app::MainWindow::terminateRequested, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
