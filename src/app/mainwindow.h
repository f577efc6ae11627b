#pragma once

#include "about/identity.h"

#include <QMainWindow>
#include <QUrl>

#include <memory>

class QMenu;

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

namespace imagelist {
class ImageChecker;
}

namespace Ui {
class MainWindow;
}

namespace app {

class ConversionController;
class WindowSettings;

// What the main window is given from outside: where it lives and the
// services it talks to the desktop through.
struct AppEnvironment
{
    QString applicationFolder; // holds gmic/, license.txt, maybe settings.ini
    QString executablePath;    // read for the version information
    platform::Dialogs &dialogs;
    platform::Shell &shell;
};

// The program's main window: it connects the controls to the image list,
// the batch, the preview and the settings, and shows their results.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    const about::Identity &identity() const { return m_identity; }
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
    void addFiles();
    void addFolder();
    void addUrls(const QList<QUrl> &urls);
    void clearList();
    void deleteSelected();
    void clearFailureMarks();
    void openSelected();
    void showSelectedInFolder();
    void showSelectedProperties();
    void chooseDestination();
    void convertOrStop();
    void batchStarted();
    void batchFinished(const QString &summary);
    void exit();
    void openHelp();
    void sendFeedback();
    void showAbout();
    void resetToDefaults();
    void togglePreview();

private:
    void createMenuAndLayout();
    void connectControls();
    void showError(const QString &text);
    void listChanged();
    // Runs one settings write, showing the error when the file cannot be
    // written.
    template <typename Write> void storeSetting(Write write);

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppEnvironment m_environment;
    about::Identity m_identity;
    std::unique_ptr<WindowSettings> m_settings;
    QString m_lastFolder;
    QMenu *m_listMenu = nullptr;
    std::unique_ptr<imagelist::ImageChecker> m_checker;
    std::unique_ptr<ConversionController> m_conversions;
    bool m_shown = false;
};

} // namespace app
