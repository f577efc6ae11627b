/*
 * Hands files, links and programs over to the desktop. Opening goes through Qt's desktop services,
 * while showing a file or its properties asks the file manager over D-Bus first.
 */
#include "shell.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace desktop {

Shell::~Shell() = default;

namespace {

// Calls a method of the desktop's file manager; false when none answers.
bool callFileManager(const QString &method, const QString &path)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    // The methods called here share one signature: a list of file URLs and a startup id, left
    // empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for up to 5000 ms; an error or no answer in time gives a reply of another
    // type, and so false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool DesktopShell::openUrl(const QUrl &url)
{
    // False when no opener (xdg-open or the desktop's portal) could be started.
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::showInFileManager(const QString &path)
{
    // When no file manager answers, the folder around the file is opened instead: /work/a.png
    // opens /work.
    return callFileManager(QStringLiteral("ShowItems"), path) ||
           QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool DesktopShell::showProperties(const QString &path)
{
    // Nothing else can show the properties, so false reaches the caller.
    return callFileManager(QStringLiteral("ShowItemProperties"), path);
}

void DesktopShell::startProgram(const QString &program)
{
    // The program runs on after this one ends. Its name is passed whole, so a space in it does not
    // start an argument.
    QProcess::startDetached(program, {});
}

void DesktopShell::beep()
{
    QApplication::beep();
}

} // namespace desktop
