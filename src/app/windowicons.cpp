/*
 * Pairs the main window's buttons and menu actions with SVG drawings from the program's resources
 * and hands each pair to the given ThemedIcons. Where a command has both a button and a menu item,
 * the two name the same drawing.
 */
#include "windowicons.h"

#include "ui_mainwindow.h"
#include "widgets/themedicon.h"

namespace app {

void themeIcons(widgets::ThemedIcons &icons, const Ui::MainWindow &ui)
{
    // Turns a bare name into a resource path: "add-files" gives ":/icons/add-files.svg".
    const auto artwork = [](const char *name) {
        return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
    };
    icons.setIcon(ui.addFilesButton, artwork("add-files"));
    icons.setIcon(ui.addFolderButton, artwork("add-folder"));
    icons.setIcon(ui.feedbackButton, artwork("feedback"));
    icons.setIcon(ui.aboutButton, artwork("about"));
    icons.setIcon(ui.helpButton, artwork("help"));
    icons.setIcon(ui.moveUpButton, artwork("up"));
    icons.setIcon(ui.moveDownButton, artwork("down"));
    icons.setIcon(ui.moveToTopButton, artwork("top"));
    icons.setIcon(ui.moveToBottomButton, artwork("bottom"));
    icons.setIcon(ui.actionAddFiles, artwork("add-files"));
    icons.setIcon(ui.actionAddFolder, artwork("add-folder"));
    icons.setIcon(ui.actionExit, artwork("exit"));
    icons.setIcon(ui.actionOnlineHelp, artwork("help"));
    icons.setIcon(ui.actionSendFeedback, artwork("feedback"));
    icons.setIcon(ui.actionAbout, artwork("about"));
}

} // namespace app
