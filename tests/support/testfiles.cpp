#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24));
            const bool edge = ((x * 8 / width) + (y * 6 / height)) % 2 == 0;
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
