#include "pictureheaders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <limits>

namespace imagelist {

namespace {

quint32 le16(const QByteArray &bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8;
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

constexpr quint32 Uncompressed = 0;
constexpr quint32 BitFields = 3;
constexpr quint32 EmbeddedJpeg = 4;
constexpr quint32 EmbeddedPng = 5;
constexpr quint32 AlphaBitFields = 6;

bool startsPicture(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n");
}

// The byte at `at`; -1 past the end.
int byteAt(const QByteArray &data, qsizetype at)
{
    return at < data.size() ? uchar(data[at]) : -1;
}

// The orientation tag (1 to 8) of EXIF data: a TIFF header and its first
// directory, with or without the "Exif\0\0" that JPEG puts in front; 0 when
// there is none.
int exifOrientation(QByteArray exif)
{
    if (exif.startsWith(QByteArrayLiteral("Exif\0\0")))
        exif.remove(0, 6);
    const bool little = exif.startsWith(QByteArrayLiteral("II*\0"));
    if (!little && !exif.startsWith(QByteArrayLiteral("MM\0*")))
        return 0;
    const auto number = [&exif, little](qint64 at, int length) -> qint64 {
        if (at < 0 || at + length > exif.size())
            return -1;
        qint64 value = 0;
        for (int i = 0; i < length; ++i)
            value |= qint64(uchar(exif[at + i])) << 8 * (little ? i : length - 1 - i);
        return value;
    };
    const qint64 directory = number(4, 4);
    const qint64 entries = number(directory, 2);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * 12;
        constexpr qint64 OrientationTag = 0x0112;
        constexpr qint64 Short = 3;
        if (number(entry, 2) != OrientationTag)
            continue;
        const qint64 value = number(entry + 2, 2) == Short ? number(entry + 8, 2) : 0;
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

} // namespace

BmpLayout examineBmp(QIODevice &device)
{
    BmpLayout layout;
    const QByteArray head = device.peek(14 + 124);
    if (head.size() < 14 + 12 || !head.startsWith("BM"))
        return layout;
    layout.isBmp = true;
    const qint64 dataStart = le32(head, 10);
    const quint32 headerSize = le32(head, 14);
    qint64 width, height;
    quint32 bits, compression = Uncompressed, colours = 0, dataSize = 0;
    if (headerSize == 12) { // OS/2 1.x: 16-bit sizes, no compression
        width = le16(head, 18);
        height = le16(head, 20);
        bits = le16(head, 24);
    } else if (headerSize >= 16 && head.size() >= 14 + 16) {
        width = qint32(le32(head, 18));
        height = qint32(le32(head, 22));
        bits = le16(head, 28);
        if (headerSize >= 20 && head.size() >= 14 + 20)
            compression = le32(head, 30);
        if (headerSize >= 24 && head.size() >= 14 + 24)
            dataSize = le32(head, 34);
        if (headerSize >= 36 && head.size() >= 14 + 36)
            colours = le32(head, 46);
    } else {
        return layout; // no decoder reads it
    }

    const bool windowsHeader = headerSize == 40 || headerSize == 108 || headerSize == 124;
    // Beyond what a QSize holds, no decoder reads it either.
    if (width > 0 && height != 0 && height != std::numeric_limits<qint32>::min())
        layout.size = QSize(int(width), int(std::abs(height)));
    if (compression == Uncompressed || compression == BitFields || compression == AlphaBitFields) {
        // Divided rather than multiplied: a hostile header's sizes overflow.
        const qint64 stride = (width * std::min<quint32>(bits, 64) + 31) / 32 * 4;
        layout.endsEarly = stride > 0 && std::abs(height) > (device.size() - dataStart) / stride;
    } else if (windowsHeader && (compression == EmbeddedJpeg || compression == EmbeddedPng) &&
               device.seek(dataStart)) {
        if (startsPicture(device.read(8))) {
            layout.size = QSize();
            const qint64 rest = device.size() - dataStart;
            layout.embeddedStart = dataStart;
            layout.embeddedLength = dataSize > 0 ? std::min<qint64>(dataSize, rest) : rest;
        }
        device.seek(0);
    }
    const bool wholePalette = bits > 8 || colours == 0 || colours == 1u << bits;
    layout.plainForTool = windowsHeader && compression == Uncompressed && width > 0 &&
                          height != 0 && !layout.endsEarly && wholePalette &&
                          (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
    return layout;
}

bool jpegEndsEarly(QIODevice &device)
{
    const qint64 size = device.size();
    if (!device.peek(2).startsWith("\xFF\xD8") || size < 4)
        return false;
    // Nearly every whole JPEG ends in its closing marker, which the
    // compressed data cannot hold: no need to read the rest.
    const bool closed = device.seek(size - 2) && device.read(2) == "\xFF\xD9";
    device.seek(0);
    if (closed)
        return false;

    // Data may follow the closing marker; walk the segments to find it.
    const QByteArray data = device.readAll();
    device.seek(0);
    qsizetype at = 2;
    while (at + 1 < data.size()) {
        if (uchar(data[at]) != 0xFF) {
            // Compressed data or stray bytes: on to the next marker.
            at = data.indexOf('\xFF', at);
            if (at < 0)
                return true;
            continue;
        }
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xD9)
            return false;
        // Fill bytes, stuffed zeros, restart markers and TEM stand alone.
        if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) ||
            marker == 0x01) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (at + 3 >= data.size())
            return true;
        at += 2 + ((uchar(data[at + 2]) << 8) | uchar(data[at + 3]));
    }
    return true;
}

bool gifEndsEarly(QIODevice &device)
{
    const QByteArray head = device.peek(13);
    if (head.size() < 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return false;
    const QByteArray data = device.readAll();
    device.seek(0);
    const auto tableSize = [](int flags) { return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0; };
    qsizetype at = 13 + tableSize(uchar(head[10]));
    for (;;) {
        const int block = byteAt(data, at);
        if (block == 0x3B)
            return false;
        if (block == 0x21) {
            at += 2;
        } else if (block == 0x2C) {
            const int flags = byteAt(data, at + 9);
            if (flags < 0)
                return true;
            at += 10 + tableSize(flags) + 1; // the code size precedes the data
        } else {
            return block < 0; // anything else is no cut, only no GIF we know
        }
        int length;
        while ((length = byteAt(data, at)) > 0)
            at += 1 + length;
        if (length < 0)
            return true;
        ++at;
    }
}

bool tiffEndsEarly(QIODevice &device)
{
    const QByteArray head = device.peek(8);
    const bool little = head.startsWith(QByteArrayLiteral("II*\0"));
    if (!little && !head.startsWith(QByteArrayLiteral("MM\0*")))
        return false; // BigTIFF too: no writer we meet makes it
    // Read where the headers point, not whole: such files run large.
    const qint64 size = device.size();
    const auto bytesAt = [&](qint64 at, qint64 length) {
        return at >= 0 && length >= 0 && at + length <= size && device.seek(at)
                   ? device.read(length)
                   : QByteArray();
    };
    const auto number = [little](const QByteArray &bytes, qsizetype at, int length) {
        qint64 value = 0;
        for (int i = 0; i < length; ++i)
            value |= qint64(uchar(bytes[at + i])) << 8 * (little ? i : length - 1 - i);
        return value;
    };
    const auto cut = [&device] {
        device.seek(0);
        return true;
    };
    if (head.size() < 8)
        return cut();
    const qint64 directory = number(head, 4, 4);
    const QByteArray countBytes = bytesAt(directory, 2);
    if (countBytes.size() < 2)
        return cut();
    const qint64 entries = number(countBytes, 0, 2);
    const QByteArray table = bytesAt(directory + 2, entries * 12);
    if (table.size() < entries * 12)
        return cut();

    // Where each strip or tile starts and how long it is.
    QList<qint64> offsets;
    QList<qint64> lengths;
    for (qsizetype entry = 0; entry < table.size(); entry += 12) {
        const qint64 tag = number(table, entry, 2);
        const qint64 type = number(table, entry + 2, 2);
        const qint64 count = number(table, entry + 4, 4);
        QList<qint64> *values = tag == 273 || tag == 324   ? &offsets
                                : tag == 279 || tag == 325 ? &lengths
                                                           : nullptr;
        if (!values || (type != 3 && type != 4))
            continue;
        const int width = type == 3 ? 2 : 4;
        // Up to four bytes of values stand in the entry, more elsewhere.
        const QByteArray list = count * width <= 4
                                    ? table.mid(entry + 8, 4)
                                    : bytesAt(number(table, entry + 8, 4), count * width);
        if (list.size() < count * width)
            return cut();
        for (qint64 i = 0; i < count; ++i)
            values->append(number(list, i * width, width));
    }
    device.seek(0);
    for (qsizetype i = 0; i < std::min(offsets.size(), lengths.size()); ++i) {
        if (offsets.at(i) + lengths.at(i) > size)
            return true;
    }
    return false;
}

QString endsEarlyMessage()
{
    return QCoreApplication::translate(
        "imagelist::ImageFiles",
        "The file ends early: part of the picture's data is missing, as an interrupted "
        "copy or download leaves it.");
}

int webpOrientation(QIODevice &device)
{
    const QByteArray head = device.peek(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8) != "WEBP")
        return 0;
    // Chunks follow one another; the EXIF chunk comes after the picture's,
    // which the walk steps over. An animation has a chunk for each frame.
    const qint64 size = device.size();
    int orientation = 0;
    qint64 at = 12;
    for (int chunks = 0; at + 8 <= size && chunks < 100000; ++chunks) {
        if (!device.seek(at))
            break;
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            break;
        const qint64 length = qint64(le32(header, 4));
        const QByteArray type = header.left(4);
        if (type == "VP8X") {
            constexpr char HasExif = 0x08;
            const QByteArray flags = device.read(1);
            if (flags.isEmpty() || !(flags[0] & HasExif))
                break;
        } else if (type == "EXIF") {
            // A generous bound: the orientation stands in the first directory.
            orientation = exifOrientation(device.read(std::min<qint64>(length, 1 << 20)));
            break;
        } else if (at == 12) {
            break; // a plain WebP, "VP8 " or "VP8L" alone, holds no EXIF
        }
        at += 8 + length + (length & 1);
    }
    device.seek(0);
    return orientation;
}

} // namespace imagelist
