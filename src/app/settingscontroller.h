#pragma once

#include "pipeline/batchchoices.h"

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QWidget;

namespace identity {
struct Identity;
}

namespace settings {
class WindowSettings;
}

namespace widgets {
class ImageListWidget;
class SettingsPanel;
} // namespace widgets

namespace app {

struct AppEnvironment;
class FolderChooser;

// The window's settings: read into the panel and the Settings menu at
// start, each change stored in settings.ini as it is made, and the choices
// handed on whenever one changes. A file that cannot be written is said,
// and the value goes out with the next save.
class SettingsController : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QWidget &window; // the dialogs' parent
        FolderChooser &folders;
        widgets::SettingsPanel &panel;
        const widgets::ImageListWidget &list;
        QAction &showPreview;
        QAction &keepCameraInformation;
        QAction &keepFolderStructure;
        QAction &outputNames;
        QAction &resetToDefaults;
    };

    SettingsController(const Parts &parts, const AppEnvironment &environment,
                       const identity::Identity &identity, QObject *parent = nullptr);
    ~SettingsController() override;

    // Reads settings.ini (choosing where it lives) into the controls, which
    // write each value back, and hands on the choices and the preview
    // switch.
    void apply();
    // Where settings.ini lives, ending in "/".
    QString folder() const;
    // How many pictures a batch converts at once (0: one per core).
    int parallel() const;

Q_SIGNALS:
    // What the panel and the Settings menu now hold.
    void choicesChanged(const pipeline::BatchChoices &choices);
    void previewSwitched(bool on);
    void errorOccurred(const QString &text);
    // The user chose to go back to the defaults: the work under way is to
    // end before the settings are dropped and the program starts anew.
    void aboutToRestart();
    // The new instance has started; this one is to end.
    void restarted();

private:
    void handOverChoices();
    void chooseDestination();
    void chooseOutputNames();
    void resetToDefaults();
    // Stores each value `signal` carries through `setter`.
    template <typename Sender, typename... Arguments, typename Value>
    void storeOn(Sender *sender, void (Sender::*signal)(Arguments...),
                 void (settings::WindowSettings::*setter)(Value));
    // Runs one settings write, saying so when the file cannot be written.
    template <typename Write> void store(Write write);

    Parts m_parts;
    const AppEnvironment &m_environment;
    const identity::Identity &m_identity;
    std::unique_ptr<settings::WindowSettings> m_settings;
    bool m_applied = false;
};

} // namespace app
