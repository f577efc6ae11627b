/*
 * Gives the window's actions their shortcuts: the desktop's own bindings for some standard
 * commands, fixed combinations for the rest.
 */
#include "windowkeys.h"

#include "ui_mainwindow.h"

namespace app {

QList<QKeySequence> standardKeys(QKeySequence::StandardKey command, const QKeySequence &fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    // An empty list would leave the action with no shortcut at all.
    if (keys.isEmpty())
        keys << fallback;
    return keys;
}

void assignShortcuts(const Ui::MainWindow &ui)
{
    ui.actionAddFiles->setShortcuts(
        standardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    ui.actionAddFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    ui.actionAddFolderTree->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    ui.actionUndo->setShortcuts(
        standardKeys(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    ui.actionRegions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ui.actionFindFaces->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // Delete removes rows in the list; on the preview, in the regions mode,
    // the region chosen there.
    ui.actionDeleteRegion->setShortcut(QKeySequence(QKeySequence::Delete));
    // The default context spans the whole window and would compete with the list for Delete; this
    // one needs the focus on a widget holding the action.
    ui.actionDeleteRegion->setShortcutContext(Qt::WidgetShortcut);
    // Makes the pane such a widget; without it Delete there would not reach the action.
    ui.previewPane->addAction(ui.actionDeleteRegion);
    ui.actionExit->setShortcuts(
        standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
}

QList<QKeySequence> convertKeys()
{
    // Qt gives the two keys separate codes, so one sequence would not match both.
    return {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
}

} // namespace app
