/*
 * Keeps an INI file as a list of sections, each with its list of entries, and turns it into bytes
 * again. Both constructors that read go through load(), which checks the encoding, and parse(),
 * which fills the lists. Reads and writes then touch memory alone; nothing reaches the disk until
 * updateFile() writes what serialize() builds. Comment lines are not stored, so a rewrite leaves
 * them out.
 */
#include "inistore.h"

#include "platform/oserror.h"
#include "platform/settingsfile.h"

#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <limits>

namespace platform {

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int errorCodeOf(QFileDevice::FileError error)
{
    // QFile keeps no errno; these are the ones it can stand for here.
    switch (error) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResourceError:
        return ENOSPC;
    default:
        return errno != 0 ? errno : EIO;
    }
}

} // namespace

// The sign comes before the base prefix, so "-0x10" gives -16. Text with nothing after sign and
// prefix is no integer.
std::optional<int> parseIniInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        const int digit =
            c.isDigit() ? c.unicode() - '0'
            : (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                ? c.toLower().unicode() - 'a' + 10
                : -1;
        // QChar::isDigit() also accepts digits of other scripts; the ASCII bound turns those away.
        if (digit < 0 || c.unicode() > 0x7F)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and the 64-bit sum cannot wrap, however long the text.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal covers all 32 bits: $FFFFFFFF is -1. Negated as
        // unsigned, so that -$80000000 wraps as the bits do.
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    // Decimal is held to the range of int instead of wrapping: -2147483648 passes, 2147483648 does
    // not.
    const std::int64_t signedValue = negative ? -std::int64_t(value) : std::int64_t(value);
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(signedValue);
}

IniStore::IniStore(QString fileName, bool readFile) : m_fileName(std::move(fileName))
{
    if (!readFile)
        return;
    const std::variant<QByteArray, int> read = readSmallFile(m_fileName);
    if (const int *error = std::get_if<int>(&read)) {
        // A file that does not exist leaves the store empty; other errors go to the caller.
        if (*error == ENOENT)
            return;
        throw platform::OSError(*error);
    }
    load(std::get<QByteArray>(read));
}

IniStore::IniStore(QString fileName, const QByteArray &bytes) : m_fileName(std::move(fileName))
{
    load(bytes);
}

void IniStore::load(QByteArray bytes)
{
    if (bytes.startsWith(Bom))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of being
    // held for a further call. The error state is known only after decode().
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw platform::OSError(EILSEQ);
    parse(text);
}

void IniStore::parse(const QString &text)
{
    Section *current = nullptr;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
            // A header seen before reopens its section, so its entries join the earlier ones and
            // names stay unique in the list.
            current = nullptr;
            for (Section &section : m_sections) {
                if (sameName(section.name, name))
                    current = &section;
            }
            if (!current) {
                m_sections.append({name, {}});
                // Taken after the append, which may move the sections in memory and would leave an
                // older pointer dangling.
                current = &m_sections.last();
            }
            continue;
        }
        // Splits the untrimmed line at the first '=', so "a=b=c" has key "a" and value "b=c", and
        // blanks around the value survive. Lines before the first header, or without '=', are
        // dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (!key.isEmpty())
            current->entries.append({key, line.mid(eq + 1).toString()});
    }
}

// The first match wins. parse() keeps repeated keys, so a later duplicate stays in the list
// without being read. The pointer is good only until the store changes.
const IniStore::Entry *IniStore::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Entry &entry : s.entries) {
            if (sameName(entry.key, key))
                return &entry;
        }
    }
    return nullptr;
}

QString IniStore::readString(const QString &section, const QString &key, const QString &def) const
{
    // Hand-edited files often hold "Format = JPG"; the blanks are layout,
    // not value. The entry keeps them, so a rewrite leaves the line as it was.
    const Entry *entry = find(section, key);
    return entry ? entry->value.trimmed() : def;
}

int IniStore::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *entry = find(section, key);
    return entry ? parseIniInteger(entry->value).value_or(def) : def;
}

void IniStore::writeString(const QString &section, const QString &key, const QString &value)
{
    // Changes the same entry that find() would return, so a read after a write sees the new value.
    // A new key goes to the end of its section, a new section to the end of the store.
    for (Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (Entry &entry : s.entries) {
            if (sameName(entry.key, key)) {
                entry.value = value;
                return;
            }
        }
        s.entries.append({key, value});
        return;
    }
    m_sections.append({section, {{key, value}}});
}

void IniStore::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

QByteArray IniStore::serialize() const
{
    QString text;
    for (const Section &section : m_sections) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Entry &entry : section.entries)
            text += entry.key + QLatin1Char('=') + entry.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return QByteArray(Bom) + text.toUtf8();
}

void IniStore::updateFile() const
{
    QSaveFile file(m_fileName);
    const QByteArray bytes = serialize();
    // Cleared just before the file calls, so that errorCodeOf() cannot report an errno left by
    // something earlier.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw platform::OSError(errorCodeOf(file.error()));
    // After a short write commit() is not reached, and QSaveFile discards its temporary file when
    // it goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw platform::OSError(errorCodeOf(file.error()));
}

} // namespace platform
