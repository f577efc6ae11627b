/*
 * Makes test pictures, edits JPEG, WebP and PNG byte streams, and measures picture differences and
 * peak memory. One TIFF block serves both the JPEG and the WebP function, and one chunk writer
 * serves both PNG functions. The editors work at fixed offsets and do not parse their input, so
 * the caller must pass a well-formed file of the right kind.
 */
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cmath>
#include <sys/resource.h>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed write returns -1 and a partial one a smaller count; neither equals the size, so
    // both give false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int dr = qRed(p) - qRed(q);
            const int dg = qGreen(p) - qGreen(q);
            const int db = qBlue(p) - qBlue(q);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mean = squares / (3.0 * x.width() * x.height());
    // Equal pictures would divide by zero and get 99 instead. An error of 1 in every channel gives
    // mean 1 and 10 * log10(65025), about 48.1.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24));
            // Alternating blocks, 8 across and 6 down: at width 80, x = 10 starts the second block
            // and flips the parity.
            const bool edge = ((x * 8 / width) + (y * 6 / height)) % 2 == 0;
            // With seed 1 red peaks at 199 + 23 + 30 + 1 = 253; larger seeds can pass 255 and
            // wrap.
            line[x] = qRgb((x * 200 / width + grain + (edge ? 30 : 0) + int(seed)) % 256,
                           (y * 220 / height + grain) % 256, ((x + y) / 8 + grain) % 256);
        }
    }
    return image;
}

bool writePicture(const QString &path, int width, int height)
{
    return QDir().mkpath(QFileInfo(path).path()) && photoLike(width, height).save(path, "png");
}

namespace {

// A big-endian TIFF header and one IFD with the Orientation tag (0x0112).
QByteArray exifOrientationBlock(int orientation)
{
    QByteArray exif("MM\0\x2A\0\0\0\x08\0\x01"
                    "\x01\x12\0\x03\0\0\0\x01\0\0\0\0"
                    "\0\0\0\0",
                    8 + 2 + 12 + 4);
    // Byte 19 is the low byte of the big-endian value: 8 of header, 2 of entry count, 8 of tag,
    // type and count, then the high byte.
    exif[8 + 2 + 9] = char(orientation);
    return exif;
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientationBlock(orientation);
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1");
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += exif;
    // The first two bytes are the start-of-image marker, which must stay in front.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray webpWithExifOrientation(const QImage &stored, int orientation)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100); // lossless
    if (!writer.write(stored))
        return {};
    const QByteArray webp = buffer.data();
    // After "RIFF", the size and "WEBP": the chunks.
    QByteArray chunks = webp.mid(12);
    if (chunks.startsWith("VP8X")) {
        // The flags follow the four-letter name and the four-byte size.
        chunks[8] = char(chunks[8] | 0x08); // the flag that an EXIF chunk follows
    } else {
        // A simple file, its picture's chunk alone: put the extended
        // header in front, with the flags and the canvas.
        const char flags = char(0x08 | (stored.hasAlphaChannel() ? 0x10 : 0));
        // The payload is 10 bytes: flags, 3 reserved, and 3 each for width and height less one, so
        // a width of 256 is stored as 255.
        chunks = "VP8X" + littleEndian(10, 4) + flags + QByteArray(3, '\0') +
                 littleEndian(quint32(stored.width() - 1), 3) +
                 littleEndian(quint32(stored.height() - 1), 3) + chunks;
    }
    QByteArray exif = exifOrientationBlock(orientation);
    chunks += "EXIF" + littleEndian(quint32(exif.size()), 4) + exif;
    // RIFF chunks start at even offsets; the pad byte is not counted in the chunk's own size.
    if (exif.size() % 2)
        chunks += '\0';
    return "RIFF" + littleEndian(quint32(4 + chunks.size()), 4) + "WEBP" + chunks;
}

namespace {

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= uchar(c);
        // The bracket is all ones when the low bit is set and 0 otherwise, which applies the
        // polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The CRC covers type and data, not the length.
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

} // namespace

QByteArray pngBomb(int width, int height)
{
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header += QByteArray("\x08\x02\0\0\0", 5); // 8-bit RGB, no interlace
    // qCompress puts the length in front of the zlib stream.
    const QByteArray rows = qCompress(QByteArray(4 * (1 + 3 * qsizetype(width)), '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", rows) +
           pngChunk("IEND", {});
}

QByteArray withPngChunk(const QByteArray &png, const QByteArray &type, const QByteArray &data)
{
    // The signature, then IHDR: its length, type, 13 bytes and CRC.
    constexpr qsizetype AfterHeader = 8 + 4 + 4 + 13 + 4;
    return png.left(AfterHeader) + pngChunk(type, data) + png.mid(AfterHeader);
}

qint64 peakMemory()
{
    struct rusage usage;
    // Linux reports ru_maxrss in kilobytes; -1 means the call failed.
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? qint64(usage.ru_maxrss) * 1024 : -1;
}
