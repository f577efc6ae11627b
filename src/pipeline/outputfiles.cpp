#include "outputfiles.h"

#include "platform/filenames.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pipeline {

namespace {

// Anything at the name takes it: a folder or a dangling link too, since
// nothing can be stored there without replacing it.
bool isTaken(const QString &path)
{
    struct stat st;
    return ::lstat(platform::encodeNativePath(path).constData(), &st) == 0;
}

// Another program may take a free name before we store under it; a few
// tries more are plenty, and a bound keeps a broken folder from looping.
constexpr int StoreTries = 100;

std::atomic<StoreSeam> storeSeam{nullptr};

// False with errno set when a test's seam fails the step.
bool stepGoesOn(StoreStep step)
{
    const StoreSeam seam = storeSeam.load();
    if (const int error = seam ? seam(step) : 0; error != 0) {
        errno = error;
        return false;
    }
    return true;
}

// Small pieces keep a seam's "half written" honest; the system takes them
// as fast as one large write.
constexpr size_t WritePiece = 1 << 16;

// Writes all of `size` bytes; false with errno set on an error.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        if (!stepGoesOn(StoreStep::Writing))
            return false;
        const ssize_t n = ::write(fd, data, std::min(size, WritePiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// errno when it tells why nothing can be stored at all, rather than that a
// way of storing is missing on this file system.
bool isUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM ||
           error == EXDEV;
}

// A file written in its destination's folder and named only once whole
// (see writeNewFile()): unnamed where the file system allows, else under a
// hidden name of its own, removed unless placed.
class PendingFile
{
public:
    explicit PendingFile(const QByteArray &destination)
    {
        const qsizetype slash = destination.lastIndexOf('/');
        const QByteArray folder =
            slash < 0 ? QByteArray(".") : destination.left(std::max<qsizetype>(slash, 1));
        m_fd = stepGoesOn(StoreStep::Unnamed)
                   ? ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)
                   : -1;
        if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            openNamed(folder);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~PendingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
    }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    bool write(const char *data, size_t size) { return writeAll(m_fd, data, size) || failed(); }

    // Gives the whole file its name, never replacing what lies there.
    PlaceResult place(const QByteArray &target)
    {
        // On the disk before it has a name: a crash of the system too
        // leaves no empty file under it.
        if (!stepGoesOn(StoreStep::Placing) || ::fsync(m_fd) != 0)
            return fail();
        if (m_temporary.isEmpty())
            return linkUnnamed(target);
        const PlaceResult placed = renameNamed(target);
        if (placed == PlaceResult::Placed)
            m_temporary.clear();
        return placed;
    }

private:
    void openNamed(const QByteArray &folder)
    {
        if (!stepGoesOn(StoreStep::Named))
            return;
        for (int i = 0; i < 100; ++i) {
            const QByteArray name =
                folder + "/.tessaloom-" +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (m_fd >= 0) {
                m_temporary = name;
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }

    bool failed()
    {
        m_error = errno;
        return false;
    }
    PlaceResult fail()
    {
        m_error = errno;
        return PlaceResult::Failed;
    }
    PlaceResult taken()
    {
        m_error = 0;
        return PlaceResult::NameTaken;
    }

    PlaceResult linkUnnamed(const QByteArray &target)
    {
        // A link fails when the name is taken, whatever takes it.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return PlaceResult::Placed;
        if (errno == EEXIST)
            return taken();
        // Without /proc, the file itself, where the process may.
        if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0 &&
            ::linkat(m_fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
            return PlaceResult::Placed;
        return errno == EEXIST ? taken() : fail();
    }

    PlaceResult renameNamed(const QByteArray &target)
    {
        if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return PlaceResult::Placed;
        if (errno == EEXIST)
            return taken();
        if (!isUnsupported(errno))
            return fail();
        // A file system without the no-replace rename: a hard link fails
        // just as surely when the name is taken.
        if (::link(m_temporary.constData(), target.constData()) == 0) {
            ::unlink(m_temporary.constData());
            return PlaceResult::Placed;
        }
        if (errno == EEXIST)
            return taken();
        if (!isUnsupported(errno))
            return fail();
        // Neither (exFAT, some network shares): the name is claimed empty
        // and the whole file renamed over the claim, which leaves an empty
        // file only if the program dies between the two.
        const int claim = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claim < 0)
            return errno == EEXIST ? taken() : fail();
        ::close(claim);
        if (::rename(m_temporary.constData(), target.constData()) == 0)
            return PlaceResult::Placed;
        const PlaceResult failure = fail();
        ::unlink(target.constData());
        return failure;
    }

    QByteArray m_temporary; // the hidden name, when the file has one
    int m_fd = -1;
    int m_error = 0;
};

void setError(int *error, int value)
{
    if (error)
        *error = value;
}

// Copies into a pending file beside `to` and places it there.
PlaceResult copyWithoutReplacing(const QString &from, const QString &to, int *error)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(error, errno);
        return PlaceResult::Failed;
    }
    const QByteArray target = platform::encodeNativePath(to);
    PendingFile out(target);
    bool ok = out.isOpen();
    char buffer[WritePiece];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            setError(error, errno);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(buffer, size_t(n));
    }
    ::close(in);
    const PlaceResult placed = ok ? out.place(target) : PlaceResult::Failed;
    if (out.error() != 0)
        setError(error, out.error());
    return placed;
}

} // namespace

NameParts splitExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/')))
        return {path, {}};
    return {path.left(dot), path.mid(dot)};
}

QString uniqueFileName(const QString &fileName, const QSet<QString> &held)
{
    const NameParts parts = splitExtension(fileName);
    QString candidate = fileName;
    for (qint64 counter = 2; held.contains(candidate) || isTaken(candidate); ++counter)
        candidate = parts.stem + QStringLiteral(" (") + QString::number(counter) +
                    QLatin1Char(')') + parts.extension;
    return candidate;
}

PlaceResult moveWithoutReplacing(const QString &from, const QString &to, int *error)
{
    setError(error, 0);
    const QByteArray source = QFile::encodeName(from);
    // A result takes its input's name byte for byte, UTF-8 or not.
    const QByteArray target = platform::encodeNativePath(to);
    // Whole already: a rename only names it.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return PlaceResult::Placed;
    if (errno == EEXIST)
        return PlaceResult::NameTaken;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails
        // just as surely when the name is taken.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return PlaceResult::Placed;
        }
        if (errno == EEXIST)
            return PlaceResult::NameTaken;
    }
    if (!isUnsupported(errno)) {
        setError(error, errno);
        return PlaceResult::Failed;
    }
    const PlaceResult copied = copyWithoutReplacing(from, to, error);
    if (copied == PlaceResult::Placed)
        ::unlink(source.constData());
    return copied;
}

PlaceResult writeNewFile(const QString &to, const QByteArray &bytes, int *error)
{
    const QByteArray target = platform::encodeNativePath(to);
    PendingFile out(target);
    const PlaceResult placed = out.isOpen() && out.write(bytes.constData(), size_t(bytes.size()))
                                   ? out.place(target)
                                   : PlaceResult::Failed;
    setError(error, out.error());
    return placed;
}

void setStoreSeam(StoreSeam seam)
{
    storeSeam.store(seam);
}

namespace {

// Places a file with `place` under the free name uniqueFileName() gives
// for `wanted`, and again under the next one while something takes the
// name first.
template <typename Place> QString placeUnderFreeName(const QString &wanted, Place place)
{
    for (int i = 0; i < StoreTries; ++i) {
        QString candidate = uniqueFileName(wanted);
        const PlaceResult placed = place(candidate);
        if (placed == PlaceResult::Placed)
            return candidate;
        if (placed == PlaceResult::Failed)
            break;
    }
    return {};
}

} // namespace

QString moveToFreeName(const QString &from, const QString &wanted, int *error)
{
    return placeUnderFreeName(
        wanted, [&](const QString &to) { return moveWithoutReplacing(from, to, error); });
}

QString writeToFreeName(const QByteArray &bytes, const QString &wanted, int *error)
{
    return placeUnderFreeName(wanted,
                              [&](const QString &to) { return writeNewFile(to, bytes, error); });
}

void removeResultAndFrames(const QString &result)
{
    QFile::remove(result);
    const QFileInfo info(result);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QRegularExpression frame(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.completeBaseName()) + QStringLiteral("_[0-9]+") +
        QRegularExpression::escape(suffix)));
    QDirIterator entries(info.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (frame.match(entries.fileName()).hasMatch())
            QFile::remove(entries.filePath());
    }
}

} // namespace pipeline
