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

namespace app {

class BatchController;
class BatchReporter;
class FolderChooser;
class HelpMenu;
class ImageListController;
class PreviewController;
class RegionsController;
class SettingsController;

// The program's main window: it connects the controls to the controllers
// of the image list, the batch, the preview, the regions and the settings,
// and shows what they report.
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
    void batchStarted();
    void batchFinished(const QString &summary);
    void exit();
    void showError(const QString &text);
    void showErrors(const QString &text, const QString &details);

private:
    void setUpMenusAndList();
    void connectControls();
    // Ends the batch and the preview under way.
    void endWork();

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppEnvironment m_environment;
    identity::Identity m_identity;
    std::unique_ptr<FolderChooser> m_folders;
    QMenu *m_listMenu = nullptr;
    HelpMenu *m_help = nullptr;
    widgets::BusyCursor m_checkingCursor;
    widgets::BusyCursor m_batchCursor;
    // They end their work before the widgets they use go; the preview
    // before the batch, whose private folder it works in.
    std::unique_ptr<ImageListController> m_images;
    std::unique_ptr<BatchController> m_batch;
    std::unique_ptr<PreviewController> m_preview;
    std::unique_ptr<BatchReporter> m_batchReporter;
    std::unique_ptr<RegionsController> m_regions;
    std::unique_ptr<SettingsController> m_settings;
    bool m_shown = false;
};

} // namespace app
