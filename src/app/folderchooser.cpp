#include "folderchooser.h"

#include "desktop/dialogs.h"

namespace app {

FolderChooser::FolderChooser(desktop::Dialogs &dialogs, QWidget *owner)
    : m_dialogs(dialogs), m_owner(owner)
{
}

QStringList FolderChooser::choose(bool multiple)
{
    const QStringList folders =
        //: The folder dialog's title and its button that takes the folder.
        m_dialogs.chooseFolders(
            {m_owner, tr("Select folder:"), tr("Select"), m_lastFolder, multiple});
    if (!folders.isEmpty())
        m_lastFolder = folders.first();
    return folders;
}

} // namespace app
