#include "namedpictures.h"

#include "imagelist/foldertree.h"
#include "imagelist/imagefiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace cli {

QList<NamedPicture> namedPictures(const QStringList &paths, bool walkTree)
{
    QList<NamedPicture> pictures;
    // A name no link could be made for is refused when its turn comes.
    const auto add = [&pictures](const platform::FileName &name, const QString &folder = {}) {
        pictures.append({name.shown(), name,
                         name.isOpenable() ? QString() : imagelist::refusalReason(name), folder});
    };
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
            const imagelist::FolderTree tree = imagelist::walkFolderTree(given);
            for (const auto &[folder, reason] : tree.unreadable)
                pictures.append({folder, {}, reason});
            for (const imagelist::TreePicture &picture : tree.pictures)
                add(picture.name, picture.folder);
            continue;
        }
        if (QFileInfo(given.openable()).isDir()) {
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
    return pictures;
}

} // namespace cli
