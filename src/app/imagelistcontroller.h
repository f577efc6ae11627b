#pragma once

#include "imagelist/foldertree.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

class QWidget;

namespace faces {
class FaceSearch;
}

namespace imagelist {
class ImageChecker;
}

namespace desktop {
class Dialogs;
class Shell;
} // namespace desktop

namespace widgets {
class ImageListWidget;
}

namespace app {

class FolderChooser;

// Fills and empties the image list for the main window. Pictures come from
// the file dialog, the folder dialog, drops and the command line, and are
// checked on worker threads before they get a row; the desktop opens,
// shows or describes the selected file.
class ImageListController : public QObject
{
    Q_OBJECT

public:
    ImageListController(widgets::ImageListWidget &list, desktop::Dialogs &dialogs,
                        desktop::Shell &shell, FolderChooser &folders, QWidget *owner);
    // Waits for the checks under way; those not begun are dropped.
    ~ImageListController() override;

public Q_SLOTS:
    void addFiles();
    void addFolder();
    // A folder and every folder below it, walked beside the event loop;
    // each row knows the folder its picture lies in below the chosen one.
    // Folders that cannot be read are told once, together.
    void addFolderTree();
    // Files and folders as a drop gives them; other things are left out.
    // Paths in platform::decodeNativePath()'s form.
    void addPaths(const QStringList &paths);
    void addNames(const QList<platform::FileName> &names);
    void addUrls(const QList<QUrl> &urls);
    // Every row, or the selected ones, or those given, as a step undo()
    // takes back.
    void clear();
    void deleteSelected();
    void removeRows(const QList<int> &rows, const QString &step);
    // Brings back the rows the last removal took, in their places, or
    // takes back the last change of regions.
    void undo();
    // The current row's regions to the other selected rows, in proportion
    // to each picture's size, as one step undo() takes back.
    void copyAreasToSelected();
    // Looks for faces in the selected rows' pictures (every row's when none
    // is selected) beside the event loop, and gives each face a row has no
    // region over yet a region of its own, one step undo() takes back a
    // picture. A row whose picture shows no face, or cannot be searched,
    // says so in its mark; nothing of it is pixelated by surprise.
    void findFaces();
    void openSelected();
    void showSelectedInFolder();
    void showSelectedProperties();

Q_SIGNALS:
    // Rows came or went, or a picture was refused.
    void listChanged();
    // Rows were removed, or a removal was undone.
    void rowsRemovedOrRestored();
    void errorOccurred(const QString &text);
    // Several pictures of one add action were refused: `details` lists
    // each with its reason.
    void errorsOccurred(const QString &text, const QString &details);
    // Checks began, or every picture given has been handed out.
    void checkingChanged(bool checking);
    // How far the search for faces has come, for the status bar.
    void statusChanged(const QString &text);

private:
    // Hands one add action's files to the checks; its refusals are told
    // together once the last of them is checked.
    void inspect(const QList<platform::FileName> &files);
    void walkNextFolder();
    void folderWalked();
    void checked(const platform::FileName &name, const QString &refusal);
    // Hands the current row's file to the desktop; says what it lacks when
    // it cannot do it.
    void askDesktop(bool (desktop::Shell::*request)(const QString &), const QString &lacking);
    // The search's outcome for one picture, on every row that lists it.
    void facesFound(int index, const QList<QRect> &faces);
    void facesNotSearched(int index, const QString &reason);

    widgets::ImageListWidget &m_list;
    desktop::Dialogs &m_dialogs;
    desktop::Shell &m_shell;
    FolderChooser &m_folders;
    QWidget *m_owner;
    std::unique_ptr<imagelist::ImageChecker> m_checker;
    QFutureWatcher<imagelist::FolderTree> m_walk;
    QStringList m_foldersToWalk;
    QHash<QString, QString>
        m_folderOf; // a walked picture's folder below the chosen one, until checked
    struct Adding
    {
        qsizetype unchecked;
        QList<std::pair<QString, QString>> refused; // name as shown, reason
    };
    QList<Adding> m_adding;   // in the order the checks hand out their results
    bool m_areasStep = false; // the undo step under way changes regions, not rows
    std::unique_ptr<faces::FaceSearch> m_faceSearch; // made when first asked for
    QStringList m_searched;                          // the pictures of the search under way
    int m_facesAdded = 0;
};

} // namespace app
