#pragma once

#include <QByteArray>
#include <QString>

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

// The path a link from openablePath() stands for, also of a file in a
// folder reached through one; any other path as it is.
QString originalPath(const QString &path);

// A path as people read it, also in a terminal: the original of a link
// from openablePath(), with each byte that is not UTF-8 shown as "\xE9".
QString displayPath(const QString &path);

} // namespace platform
