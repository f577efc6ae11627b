#include "namedpictures.h"

#include "imagelist/foldertree.h"
#include "imagelist/imagefiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace cli {

NamedInputs namedPictures(const QStringList &paths, bool walkTree, const QString &destination)
{
    NamedInputs inputs;
    QList<NamedPicture> &pictures = inputs.pictures;
    // A name no link could be made for is refused when its turn comes.
    const auto add = [&pictures](const platform::FileName &name, const QString &folder = {}) {
        pictures.append({name.shown(), name,
                         name.isOpenable() ? QString() : imagelist::refusalReason(name), folder});
    };
    QList<platform::FileName> folders; // given, to be told of when they give nothing
    for (const QString &path : paths) {
        // QFileInfo takes "" for the working folder; the user named nothing.
        if (path.isEmpty()) {
            pictures.append(
                {QStringLiteral("''"),
                 {},
                 QCoreApplication::translate("cli::ConsoleBatch", "the name is empty")});
            continue;
        }
        const platform::FileName given(path);
        if (walkTree && QFileInfo(given.openable()).isDir()) {
            folders << given;
            const imagelist::FolderTree tree = imagelist::walkFolderTree(given, destination);
            for (const auto &[folder, reason] : tree.unreadable)
                pictures.append({folder, {}, reason});
            for (const imagelist::TreePicture &picture : tree.pictures)
                add(picture.name, picture.folder);
            //: A note before a batch with -r; %1 is the output folder, which lies
            //: in a folder given and is not read, so that results are not
            //: converted again.
            const QString note = QCoreApplication::translate(
                "cli::ConsoleBatch", "%1: left out, since the results go there");
            if (!tree.leftOut.isEmpty() && !inputs.notes.contains(note.arg(tree.leftOut)))
                inputs.notes << note.arg(tree.leftOut);
            continue;
        }
        if (QFileInfo(given.openable()).isDir()) {
            folders << given;
            for (const platform::FileName &file : imagelist::folderImageFiles(given))
                add(file);
            continue;
        }
        if (!imagelist::isImageFile(path)) {
            pictures.append({given.shown(), given,
                             QFileInfo::exists(given.openable())
                                 ? QCoreApplication::translate(
                                       "cli::ConsoleBatch",
                                       "not a PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC or AVIF file")
                                 : imagelist::refusalReason(given)});
            continue;
        }
        add(given);
    }
    // "0 converted" would read as success to a script.
    if (pictures.isEmpty()) {
        for (const platform::FileName &folder : std::as_const(folders)) {
            const QString reason =
                walkTree ? QCoreApplication::translate("cli::ConsoleBatch",
                                                       "no pictures in it or its sub-folders")
                : imagelist::hasSubfolders(folder)
                    //: Why a folder given without -r gave nothing to convert.
                    ? QCoreApplication::translate(
                          "cli::ConsoleBatch", "no pictures of its own; -r reads its sub-folders")
                    : QCoreApplication::translate("cli::ConsoleBatch", "no pictures");
            pictures.append({folder.shown(), {}, reason});
        }
    }
    return inputs;
}

} // namespace cli
