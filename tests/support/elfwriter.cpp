/*
 * Lays out a whole ELF file in a zeroed buffer and writes it in one go: a 64-byte header, the
 * contents, the section names, then three 64-byte table entries. Entry 0 and the header fields not
 * set here rely on the zero fill.
 */
#include "elfwriter.h"

#include <QFile>
#include <QtEndian>

namespace {

// Does not grow the buffer: it must already reach past offset plus the size of T.
template <typename T> void put(QByteArray &out, qsizetype offset, T value)
{
    qToLittleEndian(value, out.data() + offset);
}

} // namespace

bool writeElfWithSection(const QString &fileName, const QByteArray &sectionName,
                         const QByteArray &contents)
{
    // The leading zero byte gives offset 0 an empty name. With ".abc", that name sits at 1 and
    // ".shstrtab" at 6, the length plus 2.
    const QByteArray names = QByteArray("\0", 1) + sectionName + QByteArray("\0.shstrtab\0", 11);
    const qsizetype contentsAt = 64;
    const qsizetype namesAt = contentsAt + contents.size();
    // Rounds up to a multiple of 8: 90 becomes 96.
    const qsizetype tableAt = (namesAt + names.size() + 7) & ~qsizetype(7);

    QByteArray out(tableAt + 3 * 64, '\0');
    out.replace(0, 4,
                "\x7F"
                "ELF");
    out[4] = 2; // 64 bit
    out[5] = 1; // little endian
    out[6] = 1;
    put<quint16>(out, 0x10, 2);  // executable
    put<quint16>(out, 0x12, 62); // x86-64
    put<quint32>(out, 0x14, 1);
    put<quint64>(out, 0x28, quint64(tableAt));
    put<quint16>(out, 0x34, 64);
    put<quint16>(out, 0x3A, 64);
    put<quint16>(out, 0x3C, 3);
    put<quint16>(out, 0x3E, 2);
    out.replace(contentsAt, contents.size(), contents);
    out.replace(namesAt, names.size(), names);

    const auto section = [&](int index, quint32 name, quint32 type, qsizetype at, qsizetype size) {
        const qsizetype base = tableAt + index * 64;
        put<quint32>(out, base, name);
        put<quint32>(out, base + 4, type);
        put<quint64>(out, base + 0x18, quint64(at));
        put<quint64>(out, base + 0x20, quint64(size));
    };
    section(1, 1, 1, contentsAt, contents.size());                         // PROGBITS
    section(2, quint32(sectionName.size() + 2), 3, namesAt, names.size()); // STRTAB

    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
