#include "imagefiles.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>

namespace imagelist {

bool isImageFile(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return false;
    const QString extension = path.mid(dot).toLower();
    static const QStringList accepted = {QStringLiteral(".png"),  QStringLiteral(".jpg"),
                                         QStringLiteral(".jpeg"), QStringLiteral(".gif"),
                                         QStringLiteral(".bmp"),  QStringLiteral(".tif"),
                                         QStringLiteral(".tiff")};
    return accepted.contains(extension);
}

std::variant<QSize, QString> decodeImageSize(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return reader.errorString();
    return image.size();
}

QStringList folderImageFiles(const QString &folder)
{
    QStringList files;
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString path = prefix + entries.fileName();
        if (isImageFile(path))
            files << path;
    }
    return files;
}

QString countText(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace imagelist
