#include "imagelistcontroller.h"

#include "folderchooser.h"
#include "imagelist/imagechecker.h"
#include "imagelist/imagefiles.h"
#include "platform/dialogs.h"
#include "platform/filenames.h"
#include "platform/shell.h"
#include "widgets/imagelistwidget.h"

namespace app {

ImageListController::ImageListController(widgets::ImageListWidget &list, platform::Dialogs &dialogs,
                                         platform::Shell &shell, FolderChooser &folders,
                                         QWidget *owner)
    : m_list(list), m_dialogs(dialogs), m_shell(shell), m_folders(folders), m_owner(owner),
      m_checker(std::make_unique<imagelist::ImageChecker>())
{
    using imagelist::ImageChecker;
    connect(m_checker.get(), &ImageChecker::accepted, this,
            [this](const QString &path, QSize size, const QString &warning) {
                m_list.addRow(path, size, warning);
                Q_EMIT listChanged();
            });
    connect(m_checker.get(), &ImageChecker::refused, this,
            [this](const QString &path, const QString &message) {
                Q_EMIT errorOccurred(platform::displayPath(path) + QStringLiteral("\n\n") +
                                     message);
                Q_EMIT listChanged();
            });
    connect(m_checker.get(), &ImageChecker::busyChanged, this,
            &ImageListController::checkingChanged);
}

ImageListController::~ImageListController() = default;

void ImageListController::addFiles()
{
    //: A filter of the file dialog; no "|" in it.
    const QString pictures = tr("Image Files");
    const QString all = tr("All Files");
    m_checker->inspect(m_dialogs.openFiles(
        {m_owner, QStringLiteral("%1|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|%2|*.*")
                      .arg(pictures, all)}));
}

void ImageListController::addFolder()
{
    for (const QString &folder : m_folders.choose(true))
        m_checker->inspect(imagelist::folderImageFiles(folder));
}

void ImageListController::addPaths(const QStringList &paths)
{
    m_checker->inspect(imagelist::droppedImageFiles(paths));
}

void ImageListController::addUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    addPaths(paths);
}

void ImageListController::clear()
{
    m_list.clear();
    Q_EMIT listChanged();
}

void ImageListController::deleteSelected()
{
    m_list.removeSelectedRows();
    Q_EMIT listChanged();
}

void ImageListController::openSelected()
{
    askDesktop(&platform::Shell::openFile,
               tr("The desktop has no program set up to open this file."));
}

void ImageListController::showSelectedInFolder()
{
    askDesktop(&platform::Shell::showInFileManager,
               tr("The desktop has no file manager to show this file's folder."));
}

void ImageListController::showSelectedProperties()
{
    askDesktop(&platform::Shell::showProperties,
               tr("The desktop has no file manager that shows this file's properties."));
}

void ImageListController::askDesktop(bool (platform::Shell::*request)(const QString &),
                                     const QString &lacking)
{
    const QString path = m_list.currentPath();
    if (!path.isEmpty() && !(m_shell.*request)(path))
        Q_EMIT errorOccurred(platform::displayPath(path) + QStringLiteral("\n\n") + lacking);
}

} // namespace app
