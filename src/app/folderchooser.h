#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {
class Dialogs;
}

namespace app {

// The one dialog through which the user picks folders. It opens in
// `lastFolder` (the dialog's own default when empty); on confirmation
// `lastFolder` becomes the first folder picked and the picked folders are
// returned in the dialog's order. Cancelling returns nothing and changes
// nothing.
QStringList chooseFolders(platform::Dialogs &dialogs, QWidget *owner, bool multiple,
                          QString &lastFolder);

} // namespace app
