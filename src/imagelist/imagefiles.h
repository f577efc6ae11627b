#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <variant>

namespace imagelist {

// True when the path's extension (after the last dot of the file name,
// compared in lower case) is one of the picture types the list takes.
bool isImageFile(const QString &path);

// Decodes the whole picture, the decoder chosen by the file's extension,
// and gives its size, or the decoder's message when it cannot.
std::variant<QSize, QString> decodeImageSize(const QString &path);

// The files lying directly in a folder (hidden ones too, sub-folders not)
// that isImageFile accepts, in the order the file system lists them.
// Nothing for a folder that cannot be read.
QStringList folderImageFiles(const QString &folder);

// "1 file", "0 files", "2 files".
QString countText(int count);

} // namespace imagelist
