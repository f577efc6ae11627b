#include "batchfolders.h"

#include "batch.h"
#include "platform/oserror.h"
#include "privatefolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pipeline {

namespace {

// Why the folders of a path could not all be made: errno of the first
// that failed, or the path of one that is something else than a folder.
struct Blocked
{
    int error = 0;
    QString notAFolder;
};

Blocked makeFolders(const QString &folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::stat(name.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return {0, path};
            continue;
        }
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
            return {errno, {}};
    }
    return {};
}

// errno of the attempt to make a file in `folder`; 0 when one could be
// made. An unnamed file where the file system has them, so nobody sees the
// try; else a named one, removed at once.
int tryNewFile(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    int file = ::open(name.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray pattern = name + "/.tessaloom-XXXXXX";
        file = ::mkstemp(pattern.data());
        if (file >= 0)
            ::unlink(pattern.constData());
    }
    if (file < 0)
        return errno;
    ::close(file);
    return 0;
}

} // namespace

BatchFolders::Typed BatchFolders::typedDestination(const QString &typed, const QString &home)
{
    if (typed.isEmpty())
        return {{}, tr("Unable to create directory")};
    const bool fromHome = typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/"));
    if (!fromHome && QDir::isRelativePath(typed)) {
        //: %1 is what the user typed as the destination folder.
        const QString refusal = tr("The destination folder \"%1\" is not a full path: start it "
                                   "with / (or with ~/ for your home folder)");
        return {{}, refusal.arg(typed)};
    }
    return {resolveDestination(typed, home), {}};
}

QString BatchFolders::prepareDestination(const QString &folder)
{
    const Blocked blocked = makeFolders(folder);
    if (!blocked.notAFolder.isEmpty())
        //: %1 is the folder's path, %2 that of a file in its way (the same or
        //: one of the folders above it).
        return tr("Cannot create the destination folder %1: %2 is a file")
            .arg(folder, blocked.notAFolder);
    if (blocked.error != 0)
        //: %1 is the folder's path, %2 the system's reason.
        return tr("Cannot create the destination folder %1: %2")
            .arg(folder, platform::systemErrorMessage(blocked.error));
    if (const int error = tryNewFile(folder); error != 0)
        //: %1 is the folder's path, %2 the system's reason.
        return tr("Cannot write into the destination folder %1: %2")
            .arg(folder, platform::systemErrorMessage(error));
    return {};
}

QString BatchFolders::problem(const QString &destination, const PrivateFolder &temp)
{
    // The private folder first: a refusal leaves no new folder in the
    // user's way.
    if (!temp.isValid())
        //: The tool works in a folder of this program's own before the
        //: result goes to the destination. %1 is where that folder was to be
        //: made, %2 the system's reason.
        return tr("Cannot create a private folder for the tool in %1: %2")
            .arg(temp.base(), platform::systemErrorMessage(temp.error()));
    return prepareDestination(destination);
}

} // namespace pipeline
