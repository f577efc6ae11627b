#pragma once

#include "about/identity.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QTemporaryDir;

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

namespace pipeline {
class Batch;
class Preview;
struct BatchImage;
struct ConversionResult;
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
    void clearList();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionToTop();
    void moveSelectionToBottom();
    void deleteSelected();
    void openSelected();
    void showSelectedInFolder();
    void showSelectedProperties();
    void chooseDestination();
    void convertOrStop();
    void exit();
    void openHelp();
    void showAbout();
    void resetToDefaults();
    void togglePreview();
    void destinationEdited();
    void formatChosen();
    void scaleSliderMoved();
    void scaleSpinChanged();
    void updatePreview();

private:
    void connectControls();
    void restoreSettings();
    void addImage(const QString &path);
    void addFolderImages(const QString &folder);
    void addUrls(const QList<QUrl> &urls);
    void showError(const QString &text);
    QIcon fileIcon(const QString &path);
    void listChanged();
    void clearFailureMarks();
    QString currentPath() const;
    QString toolFolder() const;
    QString privateFolder();
    void setDestination(const QString &folder);
    // Runs one settings write, showing the error when the file cannot be
    // written.
    template <typename Write> void storeSetting(Write write);

    void startBatch();
    void stopBatch();
    std::optional<pipeline::BatchImage> nextBatchImage();
    void batchImageStarted(int index, const QString &input);
    void batchImageFinished(int index, const pipeline::ConversionResult &result);
    void batchFinished(int stored, int failed, bool stopped);
    void showPreview(const QImage &picture);
    void previewFailed(const QString &reason);

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppEnvironment m_environment;
    about::Identity m_identity;
    std::unique_ptr<WindowSettings> m_settings;
    QFileIconProvider m_iconProvider;
    QHash<QString, QIcon> m_iconsBySuffix;
    QString m_lastFolder;
    QLabel *m_statusText = nullptr;
    QLabel *m_summaryText = nullptr;
    QProgressBar *m_progress = nullptr;
    QMenu *m_listMenu = nullptr;
    std::unique_ptr<QTemporaryDir> m_tempFolder; // made at the first conversion
    pipeline::Batch *m_batch = nullptr;
    pipeline::Preview *m_preview = nullptr;
    QPersistentModelIndex m_batchRow; // the row whose image is being converted
    int m_batchSerial = 0;            // marks the rows the running batch has taken
    bool m_shown = false;
};

} // namespace app
