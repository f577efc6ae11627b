#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace imagelist {

// What a BMP file's headers say, as far as the list and the tool care.
struct BmpLayout
{
    bool isBmp = false;
    // Laid out as the tool's own reader expects: a Windows header of 40, 108
    // or 124 bytes, no compression, 1, 4, 8, 24 or 32 bits a pixel and a
    // whole palette. It misreads the rest (OS/2 headers, RLE, 16-bit and
    // bit-field pixels, short palettes) or aborts on it.
    bool plainForTool = false;
    bool endsEarly = false; // uncompressed pixels that the file cuts short
    // The size the headers give, rows either way up; invalid for an
    // embedded stream, which gives its own.
    QSize size;
    // A JPEG or PNG stream carried whole in the BMP; -1 when there is none.
    qint64 embeddedStart = -1;
    qint64 embeddedLength = 0;
};

// Reads the headers at the device's start and leaves it there.
BmpLayout examineBmp(QIODevice &device);

// True when the JPEG or GIF at the device's start ends before its closing
// marker: decoders fill the rest with grey or leave it out. Leaves the
// device at its start; false for anything else.
bool jpegEndsEarly(QIODevice &device);
bool gifEndsEarly(QIODevice &device);

// True when the TIFF at the device's start places its first directory, or
// the picture data that directory names, past the file's end, as a cut
// copy leaves it: the decoders then read nothing and say only "Unknown
// error". Leaves the device at its start; false for anything else.
bool tiffEndsEarly(QIODevice &device);

// What the list says of a file cut short that no decoder reads at all (a
// TIFF, HEIC or AVIF whose data lies past the file's end).
QString endsEarlyMessage();

// The EXIF orientation (1 to 8) of the WebP at the device's start, which
// Qt's WebP reader leaves out; 0 when there is none or it is no WebP. Reads
// the chunk headers and the EXIF chunk only, and leaves the device at its
// start.
int webpOrientation(QIODevice &device);

} // namespace imagelist
