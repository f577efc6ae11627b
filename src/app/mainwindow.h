#pragma once

#include "appenvironment.h"
#include "identity/identity.h"
#include "widgets/busycursor.h"

#include <QMainWindow>

#include <memory>

class QMenu;

namespace Ui {
class MainWindow;
}

namespace settings {
class WindowSettings;
}

namespace app {

using settings::WindowSettings;

class BatchReporter;
class ConversionController;
class FolderChooser;
class HelpMenu;
class ImageListController;

// The program's main window: it connects the controls to the image list,
// the batch, the preview and the settings, and shows their results.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    const identity::Identity &identity() const { return m_identity; }
    // Where settings.ini lives, ending in "/".
    QString settingsFolder() const;

    // Adds files and folders as a drop on the window does.
    void addPaths(const QStringList &paths);

Q_SIGNALS:
    // The user ended the program ("Exit", or a restart).
    void terminateRequested();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void clearList();
    void listChanged();
    void clearFailureMarks();
    void chooseDestination();
    void convertOrStop();
    void batchStarted();
    void batchFinished(const QString &summary);
    void exit();
    void resetToDefaults();
    void togglePreview();
    void chooseOutputNames();
    void showError(const QString &text);
    void showErrors(const QString &text, const QString &details);
    // The pane outlines the current row's regions; Copy Regions is offered
    // while that row has some and others are selected.
    void showCurrentAreas();

private:
    // "Convert Failed Again" and "Remove Converted from List" while there
    // are such rows and no batch runs.
    void enableBatchFollowUps();
    void setUpMenusAndList();
    void connectControls();
    void applySettings();
    // Hands what the panel and the Settings menu now hold to the batch and
    // the preview.
    void handOverChoices();
    // Runs one settings write, showing the error when the file cannot be
    // written.
    template <typename Write> void storeSetting(Write write);

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppEnvironment m_environment;
    identity::Identity m_identity;
    std::unique_ptr<WindowSettings> m_settings;
    std::unique_ptr<FolderChooser> m_folders;
    QMenu *m_listMenu = nullptr;
    HelpMenu *m_help = nullptr;
    widgets::BusyCursor m_checkingCursor;
    widgets::BusyCursor m_batchCursor;
    // Both end their work before the widgets they use go.
    std::unique_ptr<ImageListController> m_images;
    std::unique_ptr<ConversionController> m_conversions;
    std::unique_ptr<BatchReporter> m_batchReporter;
    bool m_shown = false;
    bool m_built = false; // the constructor has ended
};

} // namespace app
