/*
 * Carries file names between the system's raw bytes and QString without losing any, and derives
 * the forms that people, shells and Qt's file functions need. Bytes that are not UTF-8 travel as
 * lone low surrogates, and the functions that encode, show or quote a path look for those again.
 * Paths that hold them are opened through symbolic links kept in one table for the process, under
 * a mutex. FileName ties this together: its factories build bytes, decode them once, and the
 * constructor works out the shown and openable forms.
 */
#include "filenames.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

// An escape is 0xDC00 plus the byte. Bytes below 0x80 are valid UTF-8 by themselves, so the range
// starts at 0x80.
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

bool isEscape(QChar c)
{
    return c.unicode() >= FirstEscape && c.unicode() <= LastEscape;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
qsizetype validSequence(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t value = 0;
    // C0 and C1 are left out because they could only start overlong forms, and F5 and up because
    // they lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid; this also keeps the loop below within
    // the array.
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refusing surrogates keeps the escapes unambiguous: the bytes ED B2 80 would decode to
    // U+DC80, which encodeNativePath() would turn into the single byte 80. Refused, they become
    // three escapes and come back as three bytes.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

struct Aliases
{
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> folder;
    QHash<QString, QString> made; // path -> link
};

// Built on the first call; its destruction at exit lets QTemporaryDir remove the links.
Aliases &aliases()
{
    static Aliases instance;
    return instance;
}

} // namespace

QString decodeNativePath(const QByteArray &native)
{
    QString path;
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < native.size();) {
        const qsizetype length = validSequence(native, at);
        if (length > 0) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(native.sliced(plainFrom, at - plainFrom));
        // Byte E9 becomes U+DCE9. Only this one byte is passed over, since the next may start a
        // valid sequence.
        path += QChar(char16_t(0xDC00 + static_cast<unsigned char>(native.at(at))));
        plainFrom = ++at;
    }
    return path + QString::fromUtf8(native.sliced(plainFrom));
}

QByteArray encodeNativePath(const QString &path)
{
    QByteArray native;
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        // A low surrogate after a high one is half of a real character, not an escape: U+1F480 is
        // stored as D83D DC80 and must stay whole.
        if (!isEscape(path.at(at)) || (at > 0 && path.at(at - 1).isHighSurrogate()))
            continue;
        native += path.sliced(plainFrom, at - plainFrom).toUtf8();
        native += char(path.at(at).unicode() - 0xDC00);
        plainFrom = at + 1;
    }
    return native + path.sliced(plainFrom).toUtf8();
}

bool hasUndecodedBytes(const QString &path)
{
    for (qsizetype at = 0; at < path.size(); ++at) {
        if (isEscape(path.at(at)) && !(at > 0 && path.at(at - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

QString openablePath(const QString &path)
{
    if (!hasUndecodedBytes(path))
        return path;
    Aliases &all = aliases();
    // Held until the return, so two threads asking for the same path get one link, and the count
    // that numbers the holders cannot change in between.
    const QMutexLocker lock(&all.mutex);
    if (const auto found = all.made.constFind(path); found != all.made.cend())
        return *found;
    if (!all.folder) {
        all.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                     QStringLiteral("/tessaloom-names-XXXXXX"));
        if (!all.folder->isValid()) {
            // Dropping the invalid folder lets a later call try again.
            all.folder.reset();
            return {};
        }
    }
    // A folder of its own for each link: two names that differ only in
    // bytes shown alike must not meet.
    const QString holder = all.folder->filePath(QString::number(all.made.size() + 1));
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar &c : name) {
        if (isEscape(c))
            c = QChar::ReplacementCharacter;
    }
    QString link = holder + QLatin1Char('/') + name;
    // The target needs the file's original bytes, so it goes through encodeNativePath() rather
    // than Qt's own encoding.
    if (!QDir().mkdir(holder) ||
        ::symlink(encodeNativePath(path).constData(), QFile::encodeName(link).constData()) != 0)
        return {};
    all.made.insert(path, link);
    return link;
}

namespace {

// C0 controls, DEL and C1 controls: what a terminal takes as commands.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// The byte an escape stands for, or -1 when the character at `at` is none.
int undecodedByte(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (!isEscape(c) || (at > 0 && text.at(at - 1).isHighSurrogate()))
        return -1;
    return c.unicode() - 0xDC00;
}

} // namespace

// For display only: a name that really contains the four characters "\xE9" looks the same as one
// with that byte, so the result cannot be turned back into a path.
QString visibleText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    const auto hex = [&shown](uint byte) {
        shown += QStringLiteral("\\x") +
                 QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (const int byte = undecodedByte(text, at); byte >= 0) {
            hex(uint(byte));
        } else if (isControl(c)) {
            // C1 controls take two bytes in UTF-8, so U+0085 shows as "\xC2\x85".
            const QByteArray parts = QString(c).toUtf8();
            for (const char part : parts)
                hex(uchar(part));
        } else {
            shown += c;
        }
    }
    return shown;
}

QString displayPath(const QString &path)
{
    return visibleText(path);
}

QString shellQuotedPath(const QString &path)
{
    // Escapes may remain in a path returned here; encodeNativePath() gives back their bytes.
    if (std::none_of(path.begin(), path.end(), isControl))
        return path;
    // Printable runs in single quotes; a quote as \'; control characters
    // and odd bytes in $'...', in C's escapes or octal.
    QString quoted = QStringLiteral("'");
    // Between characters exactly one of the two flags is true, telling which kind of quote is
    // open. Neighbouring control characters thus share one $'...'.
    bool inQuotes = true;
    bool inDollar = false;
    const auto leaveDollar = [&] {
        if (inDollar)
            quoted += QLatin1Char('\'');
        inDollar = false;
    };
    const auto escaped = [&](uchar byte) {
        if (inQuotes)
            quoted += QLatin1Char('\'');
        inQuotes = false;
        if (!inDollar)
            quoted += QStringLiteral("$'");
        inDollar = true;
        static constexpr char named[] = "\a\b\f\n\r\t\v";
        static constexpr char letters[] = "abfnrtv";
        // strchr() would also find the terminating zero, hence the test for byte 0. The arrays
        // match by position: a line break is at index 3, giving "n". Others become three octal
        // digits, E9 giving "\351".
        if (const char *at = byte ? std::strchr(named, byte) : nullptr)
            quoted += QStringLiteral("\\") + QLatin1Char(letters[at - named]);
        else
            quoted += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
    };
    for (qsizetype at = 0; at < path.size(); ++at) {
        const QChar c = path.at(at);
        if (const int byte = undecodedByte(path, at); byte >= 0) {
            escaped(uchar(byte));
        } else if (isControl(c)) {
            const QByteArray parts = QString(c).toUtf8();
            for (const char part : parts)
                escaped(uchar(part));
        } else if (c == QLatin1Char('\'')) {
            leaveDollar();
            // Closes the quotes if open, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += inQuotes ? QStringLiteral("'\\''") : QStringLiteral("\\''");
            inQuotes = true;
        } else {
            leaveDollar();
            if (!inQuotes)
                quoted += QLatin1Char('\'');
            inQuotes = true;
            quoted += c;
        }
    }
    leaveDollar();
    if (inQuotes)
        quoted += QLatin1Char('\'');
    return quoted;
}

// Constructing one can create a link on disk, and leaves m_openable empty if that fails.
FileName::FileName(const QString &path)
    : m_path(path), m_shown(displayPath(path)), m_openable(openablePath(path))
{
}

FileName FileName::fromNative(const QByteArray &native)
{
    return FileName(decodeNativePath(native));
}

FileName FileName::fromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // The encoded form keeps each byte; the decoded one has lost those that
    // are not UTF-8.
    QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty())
        native.prepend("//" + url.host().toUtf8()); // as toLocalFile() names a share
    return fromNative(native);
}

FileName FileName::child(const QByteArray &name) const
{
    // Joined as bytes and decoded afresh, so the name keeps bytes that are not UTF-8. The check
    // avoids a double slash under "/".
    QByteArray path = native();
    if (!path.endsWith('/'))
        path += '/';
    return fromNative(path + name);
}

} // namespace platform
