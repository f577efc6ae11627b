#pragma once

#include "platform/filenames.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

// One picture the command line names: `shown` is how the user named it
// (or the folder that could not be read). `refusal` says why it cannot be
// converted at all.
struct NamedPicture
{
    QString shown;
    platform::FileName name;
    QString refusal = {};
    QString folder = {}; // below the folder given, when walked with its sub-folders
};

// The pictures the paths give, in order: each folder's as Add Folder lists
// them, and each file. A file that is not a picture the program converts,
// or that cannot be reached, comes with its reason.
// With `walkTree`, each folder's sub-folders too (see
// imagelist::walkFolderTree()); a folder that cannot be read is a picture
// refused with the reason.
QList<NamedPicture> namedPictures(const QStringList &paths, bool walkTree = false);

} // namespace cli
