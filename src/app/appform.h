#pragma once

#include "about/identity.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QUrl>

#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QTemporaryDir;
class QTimer;

namespace platform {
class Dialogs;
class IniStore;
class Shell;
} // namespace platform

namespace Ui {
class TAppForm;
}

namespace app {

// What the main window is given from outside: where it lives and the
// services it talks to the desktop through.
struct AppEnvironment
{
    QString applicationFolder; // holds gmic/, license.txt, maybe settings.ini
    QString executablePath;    // read for the version information
    platform::Dialogs &dialogs;
    platform::Shell &shell;
};

// The program's main window.
class TAppForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TAppForm(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~TAppForm() override;

    const about::Identity &identity() const { return m_identity; }
    const QString &SettingsFolder() const { return m_settingsFolder; }
    platform::IniStore &SettingsStore() { return *m_settingsStore; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *summaryText() const { return m_summaryText; }
    QProgressBar *progressBar() const { return m_progress; }
    Ui::TAppForm *form() const { return m_ui.get(); }

    const QString &LastFolder() const { return m_lastFolder; }

    // Adding images.
    void Ekle(const QString &isim);
    void AddFolderFiles(const QString &foldername);
    void WMDropFiles(const QList<QUrl> &urls);
    void ToolButton1Click();
    void ToolButton2Click();
    void Clear1Click();
    void ResimSayisiDegisti();

    // Ordering, removal and the shell.
    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonTopClick();
    void ButtonBottomClick();
    void ListView1KeyDown();
    void Delete1Click();
    void DeleteAll1Click();
    void Open1Click();
    void OpenFolderLocation1Click();
    void Properties1Click();

    // Conversion and preview.
    void Button1Click();
    void PreviewGoster();
    void ListView1Click();
    void Button3Click();
    void AddMyFolder(const QString &foldername);

    // Pixelates one image with the effect and scale chosen now; true when
    // the result was stored at `outputfilename`. The log goes to MemoCMD.
    bool DosyaOlustur(const QString &inputfilename, const QString &outputfilename);
    QString FindFilenameThatDoesNotExist(const QString &filename) const;
    // The folder of the tool "gmic".
    QString toolFolder() const;

Q_SIGNALS:
    // The user ended the program ("Exit", or a restart).
    void terminateRequested();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void restoreSettings();
    void AddAllFilesInDir(const QString &dirName);
    QIcon fileIcon(const QString &path);
    // The current row's file, or nothing when no row is selected.
    QString currentPath() const;

    void Exit1Click();
    void Help2Click();
    void ResettoDefaults1Click();
    void ShowPreview1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1Change();
    void ComboBox1Change();
    void TrackBar1Change();
    void SpinEdit1Change();

    // Stores one key and rewrites the settings file at once.
    void storeSetting(const QString &key, const QString &value);

    std::unique_ptr<Ui::TAppForm> m_ui;
    AppEnvironment m_environment;
    about::Identity m_identity;
    QString m_settingsFolder;
    std::unique_ptr<platform::IniStore> m_settingsStore;
    QFileIconProvider m_iconProvider;
    QHash<QString, QIcon> m_iconsBySuffix;
    QString m_lastFolder;
    QLabel *m_statusText = nullptr;
    QLabel *m_summaryText = nullptr;
    QProgressBar *m_progress = nullptr;
    QMenu *m_popupMenu = nullptr;
    QTimer *m_timerChecker = nullptr;
    std::unique_ptr<QTemporaryDir> m_tempFolder; // made at the first conversion
    bool m_shown = false;
};

} // namespace app
