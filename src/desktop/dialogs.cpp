/*
 * Shows the program's message boxes and its file and folder choosers with Qt's widgets,
 * translating between the program's own request and result types and Qt's. Each method of
 * QtDialogs builds a dialog on the stack, runs it until the user closes it, and returns plain
 * values, so no widget outlives the call. The choosers answer a cancelled dialog with an empty
 * list.
 */
#include "dialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace desktop {

Dialogs::~Dialogs() = default;

void Dialogs::showMessage(QWidget *owner, const QString &text, const QString &caption,
                          MessageIcon icon, const QString &details)
{
    // The answer is dropped, since a box with one button has nothing to tell.
    message({owner, text, caption, icon, {{MessageResult::Ok, {}}}, details});
}

QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'));
        // "*.*" means every file, also those without a dot in their name.
        for (QString &pattern : patterns) {
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        result << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return result;
}

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(MessageResult result)
{
    switch (result) {
    case MessageResult::Ok:
        return QMessageBox::Ok;
    case MessageResult::Cancel:
        return QMessageBox::Cancel;
    case MessageResult::Yes:
        return QMessageBox::Yes;
    case MessageResult::No:
        return QMessageBox::No;
    case MessageResult::None:
        break;
    }
    return QMessageBox::NoButton;
}

} // namespace

MessageResult QtDialogs::message(const MessageRequest &request)
{
    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.owner);
    // With empty details Qt adds no button for showing them.
    box.setDetailedText(request.details);
    // Remembers which result each button stands for, so that the click can be matched by pointer
    // afterwards, whatever caption the button bears.
    QList<QPair<QAbstractButton *, MessageResult>> buttons;
    for (const MessageButton &button : request.buttons) {
        QPushButton *pushButton = box.addButton(toQt(button.result));
        if (!button.caption.isEmpty())
            pushButton->setText(button.caption);
        buttons.append({pushButton, button.result});
    }
    box.exec();
    // The box owns the buttons and is still in scope, so the pointers are valid here.
    for (const auto &[button, result] : buttons) {
        if (box.clickedButton() == button)
            return result;
    }
    // Closed with Escape or the close box: the dialog's cancel answer.
    return request.buttons.size() == 1 ? request.buttons.first().result : MessageResult::Cancel;
}

QStringList QtDialogs::openFiles(const FileDialogRequest &request)
{
    QFileDialog dialog(request.owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters(request.filter));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList QtDialogs::chooseFolders(const FolderDialogRequest &request)
{
    QFileDialog dialog(request.owner, request.title, request.startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (request.multiple) {
        // The native folder picker takes one folder; Qt's own dialog with
        // extended selection in both views takes several.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // The views exist only once Qt's own dialog is in use, so the option above must be set
        // before they are looked for.
        for (auto *view : dialog.findChildren<QAbstractItemView *>()) {
            // Other kinds of item view keep their selection mode. Extended selection lets Ctrl and
            // Shift add folders to the one clicked.
            if (qobject_cast<QListView *>(view) || qobject_cast<QTreeView *>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace desktop
