#include "settingsfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Why a path is not a regular file, from its status; 0 when it is one.
int notRegular(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return 0;
    return S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
}

OSError errorFor(int code)
{
    // ENODEV's own words ("No such device") would mislead for a FIFO.
    //: Why the settings file cannot be used: a pipe or a device stands at its path.
    return code == ENODEV ? OSError(code, QCoreApplication::translate("platform::SettingsFile",
                                                                      "Not a regular file"))
                          : OSError(code);
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::variant<QByteArray, int> readSmallFile(const QString &fileName, qint64 limit)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Look before opening: opening a FIFO waits for a writer, and opening
    // some devices does things.
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return errno;
    if (const int error = notRegular(status))
        return error;
    // Whatever was swapped in meanwhile, this open cannot block, and the
    // descriptor's own status is the one that counts.
    const Descriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return errno;
    if (::fstat(file.get(), &status) != 0)
        return errno;
    if (const int error = notRegular(status))
        return error;
    if (status.st_size > limit)
        return EFBIG;
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return bytes;
        // The file may grow while it is read.
        if (bytes.size() + got > limit)
            return EFBIG;
        bytes.append(buffer, got);
    }
}

bool hasSettingsSection(const QByteArray &bytes)
{
    for (QByteArray line : bytes.split('\n')) {
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']') &&
            line.sliced(1, line.size() - 2).trimmed().compare("settings", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SettingsFile::SettingsFile(QString fileName, QString section, Links links)
    : m_store(fileName, false), m_section(std::move(section)), m_links(links)
{
    struct stat status = {};
    const QByteArray path = QFile::encodeName(fileName);
    if (m_links == Links::Refuse && ::lstat(path.constData(), &status) == 0 &&
        S_ISLNK(status.st_mode)) {
        m_keptInMemory = OSError(ELOOP);
        return;
    }
    const std::variant<QByteArray, int> read = readSmallFile(fileName);
    if (const int *error = std::get_if<int>(&read)) {
        if (*error == ENOENT)
            return;
        const bool regular = ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
        if (!regular || *error == EFBIG) {
            m_keptInMemory = errorFor(*error);
            return;
        }
        // A file of ours that cannot be read: it makes way for a new one.
        QFile::remove(fileName);
        return;
    }
    try {
        m_store = IniStore(fileName, std::get<QByteArray>(read));
    } catch (const OSError &) {
        // Not UTF-8: the same. Should the removal fail, the first save
        // replaces the file.
        QFile::remove(fileName);
    }
}

QString SettingsFile::readText(const QString &key, const QString &def) const
{
    return m_store.readString(m_section, key, def);
}

int SettingsFile::readInteger(const QString &key, int def) const
{
    return m_store.readInteger(m_section, key, def);
}

std::optional<OSError> SettingsFile::write(const QString &key, const QString &value)
{
    m_store.writeString(m_section, key, value);
    return save();
}

std::optional<OSError> SettingsFile::writeInteger(const QString &key, int value)
{
    return write(key, QString::number(value));
}

std::optional<OSError> SettingsFile::save()
{
    std::optional<OSError> failure = m_keptInMemory;
    if (!failure) {
        // What stands at the path now: the rewrite would put a new file in
        // the place of a FIFO or a device, or write through a link.
        const QByteArray path = QFile::encodeName(fileName());
        struct stat status = {};
        if (::lstat(path.constData(), &status) == 0) {
            if (S_ISLNK(status.st_mode) && m_links == Links::Refuse)
                failure = OSError(ELOOP);
            else if (::stat(path.constData(), &status) == 0 && notRegular(status))
                failure = errorFor(notRegular(status));
        }
    }
    if (!failure) {
        try {
            m_store.updateFile();
            m_saved = true;
            return std::nullopt;
        } catch (const OSError &error) {
            failure = error;
        }
    }
    m_saved = false;
    if (m_failureReported)
        return std::nullopt;
    m_failureReported = true;
    return failure;
}

} // namespace platform
