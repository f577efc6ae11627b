/*
 * Answers questions about folders on disk: whether a new file can be made in one, by making and
 * removing one, and where Qt places the usual ones.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool isFolderWritable(const QString &folder)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (QFileInfo::exists(path + QStringLiteral("installed")))
        return false;
    path += QStringLiteral("chk.tmp");
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the open fail on an existing name, so the unlink below removes only a file
    // created here.
    const int fd =
        ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(native.constData());
    return true;
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace platform
