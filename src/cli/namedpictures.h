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

// What the command line's paths give.
struct NamedInputs
{
    QList<NamedPicture> pictures;
    // Said on standard error before the batch, unless it is quiet.
    QStringList notes = {};
};

// The pictures the paths give, in order: each folder's as Add Folder lists
// them, and each file. A file that is not a picture the program converts,
// or that cannot be reached, comes with its reason.
// With `walkTree`, each folder's sub-folders too (see
// imagelist::walkFolderTree()), leaving out `destination` where it lies in
// the tree so that a run again converts no results; a folder or a file the
// walk could not reach is a picture refused with the reason. Paths that
// give no picture at all are each refused with a hint.
NamedInputs namedPictures(const QStringList &paths, bool walkTree = false,
                          const QString &destination = {});

} // namespace cli
