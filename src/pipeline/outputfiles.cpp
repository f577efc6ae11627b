#include "outputfiles.h"

#include "platform/filenames.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// Writes all of `size` bytes; false on an error.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A new file created exclusively; removed again unless committed.
class NewFile
{
public:
    explicit NewFile(const QString &path)
        : m_path(platform::encodeNativePath(path)),
          m_fd(::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)),
          m_error(m_fd < 0 ? errno : 0)
    {
    }
    ~NewFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.constData());
        }
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    int fd() const { return m_fd; }
    PlaceResult openResult() const
    {
        return m_error == EEXIST ? PlaceResult::NameTaken : PlaceResult::Failed;
    }
    bool commit()
    {
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        if (!ok)
            ::unlink(m_path.constData());
        return ok;
    }

private:
    QByteArray m_path;
    int m_fd;
    int m_error;
};

PlaceResult copyWithoutReplacing(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return PlaceResult::Failed;
    NewFile out(to);
    if (out.fd() < 0) {
        ::close(in);
        return out.openResult();
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out.fd(), buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok && out.commit() ? PlaceResult::Placed : PlaceResult::Failed;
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

PlaceResult moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    // A result takes its input's name byte for byte, UTF-8 or not.
    const QByteArray target = platform::encodeNativePath(to);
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
    const PlaceResult copied = copyWithoutReplacing(from, to);
    if (copied == PlaceResult::Placed)
        ::unlink(source.constData());
    return copied;
}

PlaceResult writeNewFile(const QString &to, const QByteArray &bytes)
{
    NewFile out(to);
    if (out.fd() < 0)
        return out.openResult();
    if (!writeAll(out.fd(), bytes.constData(), size_t(bytes.size())))
        return PlaceResult::Failed;
    return out.commit() ? PlaceResult::Placed : PlaceResult::Failed;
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

QString moveToFreeName(const QString &from, const QString &wanted)
{
    return placeUnderFreeName(
        wanted, [&from](const QString &to) { return moveWithoutReplacing(from, to); });
}

QString writeToFreeName(const QByteArray &bytes, const QString &wanted)
{
    return placeUnderFreeName(wanted,
                              [&bytes](const QString &to) { return writeNewFile(to, bytes); });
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
