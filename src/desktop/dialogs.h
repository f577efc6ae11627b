#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace desktop {

enum class MessageIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

// What the user chose in a message box: the button pressed, or Cancel when
// the box was closed otherwise; None for a box without buttons.
enum class MessageResult
{
    None,
    Ok,
    Cancel,
    Yes,
    No
};

struct MessageButton
{
    MessageResult result;
    QString caption; // empty: the toolkit's own caption for that result
};

struct MessageRequest
{
    QWidget *owner = nullptr;
    QString text; // lines end in "\n"
    QString caption;
    MessageIcon icon = MessageIcon::None;
    QList<MessageButton> buttons;
    // Shown on request below the text, scrolling: a list that may be long.
    QString details = {};
};

struct FileDialogRequest
{
    QWidget *owner = nullptr;
    QString filter; // "Name|*.a;*.b|Other|*.*"
};

struct FolderDialogRequest
{
    QWidget *owner = nullptr;
    QString title;
    QString acceptLabel;
    QString startFolder; // empty: the dialog's own default
    bool multiple = false;
};

// Every message box, file dialog and folder chooser of the program goes
// through this interface, so tests can answer them without a modal loop.
class Dialogs
{
public:
    virtual ~Dialogs();

    virtual MessageResult message(const MessageRequest &request) = 0;
    // The chosen files in the dialog's order; empty when cancelled.
    virtual QStringList openFiles(const FileDialogRequest &request) = 0;
    // The chosen folders in the dialog's order; empty when cancelled.
    virtual QStringList chooseFolders(const FolderDialogRequest &request) = 0;

    // A box with just an OK button.
    void showMessage(QWidget *owner, const QString &text, const QString &caption, MessageIcon icon,
                     const QString &details = {});
};

// Dialogs shown with Qt's own widgets.
class QtDialogs final : public Dialogs
{
public:
    MessageResult message(const MessageRequest &request) override;
    QStringList openFiles(const FileDialogRequest &request) override;
    QStringList chooseFolders(const FolderDialogRequest &request) override;
};

// "Name|*.a;*.b|Other|*.*" as the name filters of a Qt file dialog.
QStringList nameFilters(const QString &filter);

} // namespace desktop
