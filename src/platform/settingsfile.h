#pragma once

#include "platform/inistore.h"
#include "platform/oserror.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace platform {

// The largest file read as settings: ours are a few hundred bytes, and
// anything far larger is not ours to hold in memory.
constexpr qint64 SettingsFileLimit = qint64(1024) * 1024;

// The bytes of a small regular file (or of one a link leads to), read
// without ever blocking: a FIFO, a device, a socket or a folder is not
// opened for reading at all, and nothing past `limit` bytes is read.
// Otherwise the errno value: ENOENT when nothing is there, EISDIR for a
// folder, ENODEV for anything else that is not a regular file, EFBIG for a
// file above the limit, or what the system said.
std::variant<QByteArray, int> readSmallFile(const QString &fileName,
                                            qint64 limit = SettingsFileLimit);

// True when the bytes hold a "[Settings]" section line, as the store
// reads section names (blanks and case aside).
bool hasSettingsSection(const QByteArray &bytes);

// One section of a settings file in an IniStore, with the rules every
// file of ours follows:
// - It is read only when it is a regular file (or a link to one) of at most
//   SettingsFileLimit bytes. Anything else stands at the path (a FIFO, a
//   device, a folder, a huge file): its values are the defaults, and they
//   are kept in memory; the thing at the path is never read, written or
//   removed.
// - A regular file that cannot be read or is not UTF-8 is removed, and the
//   store starts empty and writes a new one.
// - Every write rewrites the whole file at once, atomically (see
//   IniStore::updateFile()). A file that has become anything but a regular
//   file (or, with Links::Refuse, a link) is left alone and the write fails.
// - A failed write is reported once in the store's life; the value stays and
//   goes out with the next save that works.
class SettingsFile
{
public:
    // Whether the file may be a symbolic link that the store writes through.
    enum class Links
    {
        Follow,
        Refuse
    };

    SettingsFile(QString fileName, QString section, Links links = Links::Follow);

    const QString &fileName() const { return m_store.fileName(); }
    // Nothing is read from the path or written to it (see above).
    bool isKeptInMemory() const { return m_keptInMemory.has_value(); }

    QString readText(const QString &key, const QString &def) const;
    int readInteger(const QString &key, int def) const;

    // Sets the value and rewrites the file. The failure comes back the first
    // time only; later ones stay silent (see isSaved()).
    std::optional<OSError> write(const QString &key, const QString &value);
    std::optional<OSError> writeInteger(const QString &key, int value);

    // Whether the file holds every value written so far.
    bool isSaved() const { return m_saved; }

private:
    std::optional<OSError> save();

    IniStore m_store;
    QString m_section;
    Links m_links;
    std::optional<OSError> m_keptInMemory; // why the file is not used
    bool m_failureReported = false;
    bool m_saved = true;
};

} // namespace platform
