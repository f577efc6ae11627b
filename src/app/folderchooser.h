#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

namespace desktop {
class Dialogs;
}

namespace app {

// The one dialog through which the user picks folders, for adding pictures
// and for the destination alike. It opens in the last folder picked (the
// dialog's own default at first); cancelling changes nothing.
class FolderChooser
{
    Q_DECLARE_TR_FUNCTIONS(app::FolderChooser)

public:
    FolderChooser(desktop::Dialogs &dialogs, QWidget *owner);

    // The picked folders in the dialog's order; nothing when cancelled.
    QStringList choose(bool multiple);

private:
    desktop::Dialogs &m_dialogs;
    QWidget *m_owner;
    QString m_lastFolder;
};

} // namespace app
