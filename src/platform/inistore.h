#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// An INI file held in memory. Sections and keys keep the order in which
// they entered the store; names compare without regard to case. Keys the
// program does not know are kept and written back. The file is UTF-8 with a
// byte-order mark and CR LF line ends.
class IniStore
{
public:
    // Reads the file when it exists (and readFile is set); a missing file
    // gives an empty store. Throws platform::OSError when the file cannot be
    // read or is not UTF-8, and when it is not a small regular file (see
    // readSmallFile()).
    explicit IniStore(QString fileName, bool readFile = true);
    // The store of a file whose bytes were read already. Throws
    // platform::OSError when they are not UTF-8.
    IniStore(QString fileName, const QByteArray &bytes);

    const QString &fileName() const { return m_fileName; }

    // Values are read without surrounding blanks, as names are.
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "0x" or "$"; the default for anything else.
    int readInteger(const QString &section, const QString &key, int def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // The whole store as the bytes of the file.
    QByteArray serialize() const;
    // Rewrites the file atomically: the old file stays whole until the new
    // one is complete. Throws platform::OSError on failure.
    void updateFile() const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    void load(QByteArray bytes);
    void parse(const QString &text);
    const Entry *find(const QString &section, const QString &key) const;

    QString m_fileName;
    QList<Section> m_sections;
};

// The integer rule of the store, on its own: nothing when the text is not
// an integer.
std::optional<int> parseIniInteger(QStringView text);

} // namespace platform
