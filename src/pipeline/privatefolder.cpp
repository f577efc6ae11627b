#include "privatefolder.h"

#include "toolcommand.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pipeline {

namespace {

const char NamePrefix[] = "tessaloom-";
// Written once the lock is held: a folder without it is still being made.
const char OwnerMark[] = "owner";

int openLockable(const QByteArray &folder)
{
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

PrivateFolder::PrivateFolder(const QString &base) : m_base(base)
{
    QByteArray folder = QFile::encodeName(base + QLatin1Char('/') + QLatin1String(NamePrefix) +
                                          QStringLiteral("XXXXXX"));
    // What failed is kept for the user; a failure that set no errno reads
    // as an input/output error.
    const auto fail = [this] { m_error = errno != 0 ? errno : EIO; };
    errno = 0;
    if (!::mkdtemp(folder.data())) { // mode 0700
        fail();
        return;
    }
    // Close-on-exec, so that the tool never inherits the lock and keeps a
    // dead instance's folder looking alive.
    const int lock = openLockable(folder);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        fail();
        if (lock >= 0)
            ::close(lock);
        ::rmdir(folder.constData());
        return;
    }
    QFile mark(QFile::decodeName(folder) + QLatin1Char('/') + QLatin1String(OwnerMark));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(::getpid())) < 0) {
        fail();
        ::close(lock);
        QDir(QFile::decodeName(folder)).removeRecursively();
        return;
    }
    m_lock = lock;
    m_path = QFile::decodeName(folder);
}

PrivateFolder::~PrivateFolder()
{
    if (!isValid())
        return;
    QDir(m_path).removeRecursively();
    ::close(m_lock);
}

QString PrivateFolder::defaultBase()
{
    const QString temp = QDir::tempPath();
    if (isPlainForTool(temp))
        return temp;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPlainForTool(runtime))
        return runtime;
    return QStringLiteral("/tmp");
}

int PrivateFolder::removeLeftovers(const QString &base)
{
    int removed = 0;
    QDirIterator entries(base, {QLatin1String(NamePrefix) + QLatin1Char('*')},
                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString folder = entries.next();
        const QByteArray name = QFile::encodeName(folder);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(OwnerMark)))
            continue;
        const int lock = openLockable(name);
        if (lock < 0)
            continue;
        // Taken only when no living instance holds it.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && QDir(folder).removeRecursively())
            ++removed;
        ::close(lock);
    }
    return removed;
}

} // namespace pipeline
