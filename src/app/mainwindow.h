#pragma once

#include "about/identity.h"

#include <QHash>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

namespace imagelist {
class ImageChecker;
}

namespace pipeline {
class Batch;
class Preview;
class PrivateFolder;
struct BatchImage;
struct ConversionResult;
enum class Effect;
} // namespace pipeline

namespace Ui {
class MainWindow;
}

namespace app {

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
    void exit();
    void openHelp();
    void sendFeedback();
    void showAbout();
    void resetToDefaults();
    void togglePreview();
    void updatePreview();

private:
    void createStatusBarAndMenu();
    void connectControls();
    void showError(const QString &text);
    void listChanged();
    QString toolFolder() const;
    QString privateFolder();
    pipeline::Effect effect() const;
    // Runs one settings write, showing the error when the file cannot be
    // written.
    template <typename Write> void storeSetting(Write write);

    std::optional<pipeline::BatchImage> nextBatchImage();
    void batchImageStarted(int index, const QString &input);
    void batchImageFinished(int index, const pipeline::ConversionResult &result);
    void showBatchProgress();
    void batchFinished(int stored, int failed, bool stopped);

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppEnvironment m_environment;
    about::Identity m_identity;
    std::unique_ptr<WindowSettings> m_settings;
    QString m_lastFolder;
    QLabel *m_statusText = nullptr;
    QLabel *m_summaryText = nullptr;
    QProgressBar *m_progress = nullptr;
    QMenu *m_listMenu = nullptr;
    std::unique_ptr<pipeline::PrivateFolder> m_tempFolder; // made at the first conversion
    imagelist::ImageChecker *m_checker = nullptr;
    pipeline::Batch *m_batch = nullptr;
    pipeline::Preview *m_preview = nullptr;
    QPersistentModelIndex m_nextBatchRow;          // taken, its image not yet started
    QHash<int, QPersistentModelIndex> m_batchRows; // the rows being converted, by image
    int m_batchStarted = 0;
    int m_batchDone = 0;
    int m_batchSerial = 0; // marks the rows the running batch has taken
    bool m_shown = false;
};

} // namespace app
