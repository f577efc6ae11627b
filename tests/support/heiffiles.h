#pragma once

#include <QImage>
#include <QString>

// HEIC and AVIF files for the tests, written and read through libheif
// itself, as a phone or a viewer built on it would.

// Writes `stored` as the file's pixels (HEVC for a ".heic" name, AV1 for
// ".avif") with the properties (irot, imir) that turn it upright as the
// EXIF orientation (1 to 8) says; with alpha when the picture has an alpha
// channel; at 10 bits a channel when asked (HEVC only: Debian 12's libheif
// aborts in the AV1 encoder on those). Empty when written, else libheif's
// words.
QString writeHeif(const QString &path, const QImage &stored, int orientation = 1,
                  bool tenBits = false);

// The file's primary picture as libheif decodes it for a viewer: upright,
// 8 bits a channel. Null when it cannot be read.
QImage readHeif(const QString &path);
