#include "imagelistcontroller.h"

#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "faces/facesearch.h"
#include "folderchooser.h"
#include "imagelist/imagechecker.h"
#include "imagelist/imagefiles.h"
#include "platform/filenames.h"
#include "widgets/imagelistwidget.h"

#include <QtConcurrent>

namespace app {

namespace {

// Paths as dialogs and the command line give them, every byte kept.
QList<platform::FileName> fileNames(const QStringList &paths)
{
    QList<platform::FileName> names;
    for (const QString &path : paths)
        names << platform::FileName(path);
    return names;
}

} // namespace

ImageListController::ImageListController(widgets::ImageListWidget &list, desktop::Dialogs &dialogs,
                                         desktop::Shell &shell, FolderChooser &folders,
                                         QWidget *owner)
    : m_list(list), m_dialogs(dialogs), m_shell(shell), m_folders(folders), m_owner(owner),
      m_checker(std::make_unique<imagelist::ImageChecker>())
{
    using imagelist::ImageChecker;
    connect(m_checker.get(), &ImageChecker::accepted, this,
            [this](const platform::FileName &file, QSize size, const QString &warning) {
                m_list.addRow(file, size, warning);
                // Kept only until the picture is checked.
                if (const auto folder = m_folderOf.constFind(file.path());
                    folder != m_folderOf.cend()) {
                    m_list.setRowFolder(m_list.rowCount() - 1, *folder);
                    m_folderOf.erase(folder);
                }
                Q_EMIT listChanged();
                checked(file, {});
            });
    connect(m_checker.get(), &ImageChecker::refused, this,
            [this](const platform::FileName &file, const QString &message) {
                m_folderOf.remove(file.path());
                Q_EMIT listChanged();
                checked(file, message);
            });
    connect(m_checker.get(), &ImageChecker::busyChanged, this,
            &ImageListController::checkingChanged);
    connect(&m_walk, &QFutureWatcher<imagelist::FolderTree>::finished, this,
            &ImageListController::folderWalked);
    // A step changes regions (said before the stack moves on) or rows.
    connect(&m_list, &widgets::ImageListWidget::areasChanged, this, [this] { m_areasStep = true; });
    // Rows removed, or brought back.
    connect(&m_list.undoStack(), &QUndoStack::indexChanged, this, [this] {
        if (std::exchange(m_areasStep, false))
            return;
        Q_EMIT listChanged();
        Q_EMIT rowsRemovedOrRestored();
    });
}

ImageListController::~ImageListController() = default;

void ImageListController::addFiles()
{
    //: A filter of the file dialog; no "|" in it.
    const QString pictures = tr("Image Files");
    const QString all = tr("All Files");
    inspect(fileNames(m_dialogs.openFiles(
        {m_owner,
         QStringLiteral(
             "%1|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif|%2|*.*")
             .arg(pictures, all)})));
}

void ImageListController::addFolder()
{
    for (const QString &folder : m_folders.choose(true))
        inspect(imagelist::folderImageFiles(platform::FileName(folder)));
}

void ImageListController::addFolderTree()
{
    m_foldersToWalk += m_folders.choose(true);
    if (!m_walk.isRunning())
        walkNextFolder();
}

void ImageListController::walkNextFolder()
{
    if (m_foldersToWalk.isEmpty())
        return;
    Q_EMIT checkingChanged(true);
    m_walk.setFuture(QtConcurrent::run(imagelist::walkFolderTree,
                                       platform::FileName(m_foldersToWalk.takeFirst()), QString()));
}

void ImageListController::folderWalked()
{
    const imagelist::FolderTree tree = m_walk.result();
    QList<platform::FileName> files;
    for (const imagelist::TreePicture &picture : tree.pictures) {
        files << picture.name;
        m_folderOf.insert(picture.name.path(), picture.folder);
    }
    if (files.isEmpty())
        Q_EMIT checkingChanged(false); // the checker says when it is done
    inspect(files);
    if (!tree.unreadable.isEmpty()) {
        QStringList lines;
        for (const auto &[folder, reason] : tree.unreadable)
            lines << QStringLiteral("%1: %2").arg(folder, reason);
        Q_EMIT errorsOccurred(
            //: The box after adding a folder with its sub-folders; the details list each
            //: folder that could not be read, with the reason.
            tr("%n folders could not be read. The details name each with the reason.", nullptr,
               int(tree.unreadable.size())),
            lines.join(QLatin1Char('\n')));
    }
    walkNextFolder();
}

void ImageListController::addPaths(const QStringList &paths)
{
    addNames(fileNames(paths));
}

void ImageListController::addNames(const QList<platform::FileName> &names)
{
    inspect(imagelist::droppedImageFiles(names));
}

void ImageListController::inspect(const QList<platform::FileName> &files)
{
    if (files.isEmpty())
        return; // the checker hands out nothing for it
    m_adding.append(Adding{files.size(), {}});
    m_checker->inspect(files);
}

void ImageListController::checked(const platform::FileName &name, const QString &refusal)
{
    Adding &adding = m_adding.first();
    if (!refusal.isEmpty())
        adding.refused.append({name.shown(), refusal});
    if (--adding.unchecked > 0)
        return;
    // Taken off first: the box's own event loop may see the next action end.
    const QList<std::pair<QString, QString>> refused = m_adding.takeFirst().refused;
    if (refused.size() == 1)
        return Q_EMIT errorOccurred(refused.first().first + QStringLiteral("\n\n") +
                                    refused.first().second);
    if (refused.isEmpty())
        return;
    // A folder of damaged pictures gives one box, not one for each.
    QStringList lines;
    for (const auto &[file, reason] : refused)
        lines << QStringLiteral("%1: %2").arg(file, reason);
    Q_EMIT errorsOccurred(
        //: The box after adding pictures, several of which could not be added; the details
        //: list each with its reason.
        tr("%n files could not be added. The details name each with the reason.", nullptr,
           int(refused.size())),
        lines.join(QLatin1Char('\n')));
}

void ImageListController::addUrls(const QList<QUrl> &urls)
{
    QList<platform::FileName> names;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            names << platform::FileName::fromUrl(url);
    }
    addNames(names);
}

void ImageListController::clear()
{
    if (m_list.rowCount() == 0) {
        Q_EMIT listChanged(); // nothing to take back, but the count is said
        return;
    }
    //: The step Undo takes back: the list emptied (File > Clear, Delete All).
    m_list.removeAllRows(tr("Clear"));
}

void ImageListController::deleteSelected()
{
    m_list.removeSelectedRows(tr("Delete Selected"));
}

void ImageListController::removeRows(const QList<int> &rows, const QString &step)
{
    m_list.removeRows(rows, step);
}

void ImageListController::undo()
{
    m_list.undoStack().undo();
}

void ImageListController::openSelected()
{
    askDesktop(&desktop::Shell::openFile,
               tr("The desktop has no program set up to open this file."));
}

void ImageListController::showSelectedInFolder()
{
    askDesktop(&desktop::Shell::showInFileManager,
               tr("The desktop has no file manager to show this file's folder."));
}

void ImageListController::showSelectedProperties()
{
    askDesktop(&desktop::Shell::showProperties,
               tr("The desktop has no file manager that shows this file's properties."));
}

void ImageListController::askDesktop(bool (desktop::Shell::*request)(const QString &),
                                     const QString &lacking)
{
    const platform::FileName file = m_list.currentName();
    if (!file.isEmpty() && !(m_shell.*request)(file.openable()))
        Q_EMIT errorOccurred(file.shown() + QStringLiteral("\n\n") + lacking);
}

} // namespace app
