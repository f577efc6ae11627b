#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

class QUrl;

namespace platform {

// Names in the file system are bytes, and Qt names files in UTF-8: a name
// that is not valid UTF-8 (as old archives leave them) has no QString that
// Qt would turn back into the same bytes. These keep every byte: a byte
// that is not part of valid UTF-8 is carried as a lone surrogate,
// U+DC80 to U+DCFF, which no valid name holds.
QString decodeNativePath(const QByteArray &native);
QByteArray encodeNativePath(const QString &path);

// Whether the path carries such a byte, so that only openablePath() makes
// it a name Qt can open.
bool hasUndecodedBytes(const QString &path);

// A path that Qt (and the tool) can open for the file decodeNativePath()
// named: the path itself when every byte of it decoded; else a link to it in
// a folder of this process's own (mode 0700, removed when the program ends),
// whose name is the file's with each byte that did not decode shown as
// U+FFFD. The same file gives the same link. Empty when no link could be
// made.
QString openablePath(const QString &path);

// A path as people read it, also in a terminal: each byte that is not
// UTF-8 shown as "\xE9", and each control character (a line break, the
// escape that starts a terminal's commands) by its bytes in the same way,
// "\x0A", "\x1B", so that a name can neither break a line nor command the
// terminal. For a name that may need a link, see FileName.
QString displayPath(const QString &path);
// The same for any text: a message that may quote a name.
QString visibleText(const QString &text);

// A path for standard output, one to a line: its bytes as they are, unless
// it holds a control character; then quoted for a shell as GNU ls quotes
// it ("--quoting-style=shell-escape": '/a/b'$'\n''c.png'), bytes that are
// not UTF-8 escaped in it too.
QString shellQuotedPath(const QString &path);

// A file's name as it came in (from the command line, a folder's listing,
// a drop, a dialog), decided once: its bytes, how people read it, and the
// path that opens it. Layers further in ask it rather than look at the path
// again, so the link openablePath() makes is never what the user reads, and
// a result named after it keeps the source's bytes.
class FileName
{
public:
    FileName() = default;
    // A path in decodeNativePath()'s form; Qt's own paths are in it.
    explicit FileName(const QString &path);
    static FileName fromNative(const QByteArray &native);
    // A dropped URL's local file, with the bytes its percent-encoding
    // names (QUrl::toLocalFile() would put U+FFFD for those not UTF-8);
    // empty for any other URL.
    static FileName fromUrl(const QUrl &url);

    bool isEmpty() const { return m_path.isEmpty(); }
    // Every byte kept (see decodeNativePath()): what results are named after.
    const QString &path() const { return m_path; }
    QByteArray native() const { return encodeNativePath(m_path); }
    // As people read it (see displayPath()), never the link.
    const QString &shown() const { return m_shown; }
    // What Qt and the tool open: the path itself, or its link from
    // openablePath(). Empty when no link could be made.
    const QString &openable() const { return m_openable; }
    bool isOpenable() const { return !m_openable.isEmpty(); }

    // What lies in this folder under `name`, as the system lists it.
    FileName child(const QByteArray &name) const;

    friend bool operator==(const FileName &a, const FileName &b) { return a.m_path == b.m_path; }

private:
    QString m_path;
    QString m_shown;
    QString m_openable;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::FileName)
