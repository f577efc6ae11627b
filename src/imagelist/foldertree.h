#pragma once

#include "platform/filenames.h"

#include <QList>
#include <QString>

#include <utility>

namespace imagelist {

// A picture found below a folder, and the folder it lies in relative to
// that one ("" for the folder itself, "2024/May" below it).
struct TreePicture
{
    platform::FileName name;
    QString folder;
};

struct FolderTree
{
    QList<TreePicture> pictures;
    // Folders that could not be read, as people read them, with the
    // reason; each once.
    QList<std::pair<QString, QString>> unreadable;
};

// The pictures of a folder and of every folder below it: each folder's own
// as folderImageFiles() lists them, then its sub-folders in the order a
// file manager shows them, each walked the same way. A link to a folder is
// not followed (a loop, or a way out of the tree), and no folder is walked
// twice. Reads the disk: meant for a worker thread.
FolderTree walkFolderTree(const platform::FileName &root);

} // namespace imagelist
