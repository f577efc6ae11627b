#include "folderchooser.h"

#include "platform/dialogs.h"

namespace app {

QStringList chooseFolders(platform::Dialogs &dialogs, QWidget *owner, bool multiple,
                          QString &lastFolder)
{
    const QStringList folders = dialogs.chooseFolders(
        {owner, QStringLiteral("Select folder:"), QStringLiteral("Select"), lastFolder, multiple});
    if (!folders.isEmpty())
        lastFolder = folders.first();
    return folders;
}

} // namespace app
