/*
 * Passes the program's requests to the desktop through Qt and, for the file manager, through D-Bus
 * on the session bus. Showing a file falls back to opening its folder when the bus call brings no
 * proper reply. No method reports back to its caller whether the desktop did as asked.
 */
#include "shell.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform {

Shell::~Shell() = default;

namespace {

// Calls a method of the desktop's file manager; false when none answers.
bool callFileManager(const QString &method, const QString &path)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    // The interface takes a list of URIs and a startup id, so even a single path goes as a list.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the calling thread for up to 5000 ms; an error or a timeout comes back as a message
    // of another type.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

void DesktopShell::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopShell::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopShell::showInFileManager(const QString &path)
{
    // For "/a/b.png" the fallback opens "/a", without selecting the file.
    if (!callFileManager(QStringLiteral("ShowItems"), path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void DesktopShell::showProperties(const QString &path)
{
    callFileManager(QStringLiteral("ShowItemProperties"), path);
}

void DesktopShell::startProgram(const QString &program)
{
    QProcess::startDetached(program, {});
}

void DesktopShell::beep()
{
    QApplication::beep();
}

} // namespace platform
