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
#include <sys/stat.h>

namespace imagelist {

namespace {

class TreeWalk
{
public:
    FolderTree walk(const platform::FileName &root)
    {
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
        if (::stat(native.constData(), &info) != 0 ||
            m_visited.contains({quint64(info.st_dev), quint64(info.st_ino)}))
            return;
        m_visited.insert({quint64(info.st_dev), quint64(info.st_ino)});
        DIR *dir = ::opendir(native.constData());
        if (!dir) {
            m_tree.unreadable.append(
                {folder.shown(), QString::fromLocal8Bit(std::strerror(errno))});
            return;
        }
        QStringList subfolders;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat entryInfo
            {
            };
            // Links are looked at, not followed.
            if (::lstat((native + '/' + name).constData(), &entryInfo) == 0 &&
                S_ISDIR(entryInfo.st_mode))
                subfolders << platform::decodeNativePath(name);
        }
        ::closedir(dir);

        for (const platform::FileName &file : folderImageFiles(folder))
            m_tree.pictures.append({file, relative});
        std::sort(subfolders.begin(), subfolders.end(), [this](const QString &a, const QString &b) {
            const int order = m_collator.compare(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        for (const QString &name : std::as_const(subfolders))
            visit(platform::FileName(folder.path() + QLatin1Char('/') + name),
                  relative.isEmpty() ? name : relative + QLatin1Char('/') + name);
    }

    static QCollator fileManagerCollator()
    {
        // As folderImageFiles() orders the files.
        QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English)
                                                              : QLocale());
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }

    FolderTree m_tree;
    QSet<std::pair<quint64, quint64>> m_visited; // device and inode
    QCollator m_collator = fileManagerCollator();
};

} // namespace

FolderTree walkFolderTree(const platform::FileName &root)
{
    QString folder = root.path();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return TreeWalk().walk(platform::FileName(folder));
}

} // namespace imagelist
