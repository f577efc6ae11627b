#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Small file helpers shared by the tests and the benchmarks.

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Creates or truncates the file with exactly these bytes.
bool writeFile(const QString &path, const QByteArray &bytes);

// Gradients with grain and a few hard edges: to an encoder and to the
// pixel effects this behaves like a photograph.
QImage photoLike(int width, int height, quint32 seed = 1);

// Peak signal-to-noise ratio of two pictures of one size, over R, G and B;
// 99 for the same pixels.
double psnr(const QImage &a, const QImage &b);

// Saves photoLike() as PNG, whatever the name's extension, making the folder.
bool writePicture(const QString &path, int width, int height);

// The JPEG with an EXIF block that tags it with the given orientation
// (1 to 8), as cameras write it; the pixels stay as stored.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation);

// The picture as a lossless WebP with an EXIF chunk that tags it with the
// given orientation, as cameras and phones write it; the pixels as stored.
QByteArray webpWithExifOrientation(const QImage &stored, int orientation);

// A PNG whose header promises a width x height RGB picture while its data
// holds a few rows: tiny on disk, huge once decoded.
QByteArray pngBomb(int width, int height);

// The PNG with a chunk of `type` and `data` put right after its header, as
// encoders place a colour profile ("iCCP").
QByteArray withPngChunk(const QByteArray &png, const QByteArray &type, const QByteArray &data);

// The peak resident memory of this process so far, in bytes.
qint64 peakMemory();
