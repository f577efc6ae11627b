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
    // The folder that was to be left out, as people read it, when the walk
    // met it.
    QString leftOut;
};

// The pictures of a folder and of every folder below it: each folder's own
// pictures (regular files that isImageFile() accepts, hidden ones too) in
// the order folderImageFiles() gives, then its sub-folders in the order a
// file manager shows them, each walked the same way. Links are not
// followed, neither to folders (a loop, or a way out of the tree) nor to
// files (a way out too), and no folder is walked twice. A file that cannot
// be looked at (its path too long, say) is listed all the same, for its
// opening to tell why; a folder that cannot be read is told in
// `unreadable`. `leftOut`, when given, is a folder not walked wherever it
// lies in the tree: where the results go. Reads the disk: meant for a
// worker thread.
FolderTree walkFolderTree(const platform::FileName &root, const QString &leftOut = {});

// Whether the folder holds at least one folder (not a link to one).
bool hasSubfolders(const platform::FileName &folder);

} // namespace imagelist
