/*
 * Walks a folder tree depth first and collects its pictures in display order. Each visit lists one
 * folder to the end and closes it, sorts files and sub-folders separately, adds the files and only
 * then goes down, so the walk holds one directory open at a time however deep the tree is. The
 * visited folders, the left-out folder and the growing result are shared by all visits of a walk.
 * hasSubfolders() sorts entries by the same rule but stops at the first folder.
 */
#include "foldertree.h"

#include "imagefiles.h"

#include "platform/filenames.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace imagelist {

namespace {

using FolderId = std::pair<quint64, quint64>; // device and inode

// Device and inode identify a folder whatever path leads to it, so the left-out folder is
// recognised even when it was given through a link or in another spelling.
std::optional<FolderId> folderId(const QByteArray &native)
{
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderId{quint64(info.st_dev), quint64(info.st_ino)};
}

// What a folder's entry is, as far as a walk cares.
enum class EntryKind
{
    Folder,
    File,    // a regular file, or one that cannot be looked at
    Skipped, // a link, a pipe, a device, or gone meanwhile
};

// Looked at, not followed. The listing's own type spares a look where the
// file system gives it.
EntryKind kindOf(const dirent &entry, const QByteArray &path)
{
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Skipped;
    }
    struct stat info
    {
    };
    // Any failure other than ENOENT counts as a file, since the entry exists but its kind cannot
    // be learned.
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? EntryKind::Skipped : EntryKind::File;
    return S_ISDIR(info.st_mode)   ? EntryKind::Folder
           : S_ISREG(info.st_mode) ? EntryKind::File
                                   : EntryKind::Skipped;
}

// Serves a single walk: the result is moved out at the end, and the visited set is not cleared.
class TreeWalk
{
public:
    FolderTree walk(const platform::FileName &root, const QString &leftOut)
    {
        if (!leftOut.isEmpty())
            m_leftOut = folderId(platform::encodeNativePath(leftOut));
        visit(root, {});
        return std::move(m_tree);
    }

private:
    void visit(const platform::FileName &folder, const QString &relative)
    {
        struct stat info
        {
        };
        const QByteArray native = folder.native();
        // This follows links, unlike kindOf(), so the root itself may be a link to a folder.
        if (::stat(native.constData(), &info) != 0) {
            // Gone meanwhile is nothing to tell; a path too long is.
            if (errno != ENOENT)
                unreadable(folder);
            return;
        }
        const FolderId id{quint64(info.st_dev), quint64(info.st_ino)};
        // The folder is marked before it is opened, so one that is met again by another path ends
        // here, and one that cannot be opened is reported once.
        if (m_visited.contains(id))
            return;
        m_visited.insert(id);
        // An unset m_leftOut equals no id, so nothing is left out then. If the root is the
        // left-out folder, the result has no pictures.
        if (m_leftOut == id) {
            m_tree.leftOut = folder.shown();
            return;
        }
        DIR *dir = ::opendir(native.constData());
        if (!dir) {
            unreadable(folder);
            return;
        }
        struct Entry
        {
            QString name; // for the order
            // The bytes as listed build the path, so reaching the entry does not depend on how its
            // name was decoded.
            QByteArray native;
        };
        QList<Entry> files;
        QList<Entry> subfolders;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QString decoded = platform::decodeNativePath(name);
            switch (kindOf(*entry, native + '/' + name)) {
            case EntryKind::Folder:
                subfolders.append({decoded, name});
                break;
            case EntryKind::File:
                if (isImageFile(decoded))
                    files.append({decoded, name});
                break;
            case EntryKind::Skipped:
                break;
            }
        }
        ::closedir(dir);

        const auto order = [this](const Entry &a, const Entry &b) {
            const int compared = m_collator.compare(a.name, b.name);
            // Names the collator holds equal, such as "a.jpg" and "A.jpg", are compared plainly,
            // so the result does not depend on the order of the listing.
            return compared != 0 ? compared < 0 : a.name < b.name;
        };
        std::sort(files.begin(), files.end(), order);
        std::sort(subfolders.begin(), subfolders.end(), order);
        for (const Entry &file : std::as_const(files))
            m_tree.pictures.append({folder.child(file.native), relative});
        for (const Entry &subfolder : std::as_const(subfolders))
            visit(folder.child(subfolder.native),
                  relative.isEmpty() ? subfolder.name
                                     : relative + QLatin1Char('/') + subfolder.name);
    }

    // Takes the reason from errno, so it has to be called straight after the call that failed.
    void unreadable(const platform::FileName &folder)
    {
        m_tree.unreadable.append({folder.shown(), QString::fromLocal8Bit(std::strerror(errno))});
    }

    static QCollator fileManagerCollator()
    {
        // As folderImageFiles() orders the files.
        QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English)
                                                              : QLocale());
        // Digits compare as numbers: "2.jpg" comes before "10.jpg".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }

    FolderTree m_tree;
    QSet<FolderId> m_visited;
    std::optional<FolderId> m_leftOut;
    QCollator m_collator = fileManagerCollator();
};

} // namespace

FolderTree walkFolderTree(const platform::FileName &root, const QString &leftOut)
{
    // Trailing slashes are removed but a lone one stays: "/a//" becomes "/a", and "//" becomes
    // "/".
    QString folder = root.path();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return TreeWalk().walk(platform::FileName(folder), leftOut);
}

bool hasSubfolders(const platform::FileName &folder)
{
    const QByteArray native = folder.native();
    DIR *dir = ::opendir(native.constData());
    // A folder that cannot be opened counts as having no sub-folders; no error is passed on.
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." &&
            kindOf(*entry, native + '/' + name) == EntryKind::Folder) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace imagelist
