#include "settingscontroller.h"

#include "appenvironment.h"
#include "desktop/dialogs.h"
#include "desktop/shell.h"
#include "folderchooser.h"
#include "platform/folders.h"
#include "platform/oserror.h"
#include "settings/settings.h"
#include "widgets/imagelistwidget.h"
#include "widgets/outputnamesdialog.h"
#include "widgets/settingspanel.h"

#include <QAction>

#include <type_traits>

namespace app {

using settings::WindowSettings;

SettingsController::SettingsController(const Parts &parts, const AppEnvironment &environment,
                                       const identity::Identity &identity, QObject *parent)
    : QObject(parent), m_parts(parts), m_environment(environment), m_identity(identity)
{
    using Panel = widgets::SettingsPanel;
    // The panel hands on its choices before the value is stored; the menu's
    // switches are made to do the same.
    connect(&parts.panel, &Panel::choicesChanged, this, &SettingsController::handOverChoices);
    for (QAction *choice : {&parts.keepFolderStructure, &parts.keepCameraInformation})
        connect(choice, &QAction::triggered, this, &SettingsController::handOverChoices);
    storeOn(&parts.keepFolderStructure, &QAction::triggered,
            &WindowSettings::setKeepsFolderStructure);
    storeOn(&parts.keepCameraInformation, &QAction::triggered,
            &WindowSettings::setKeepsCameraInformation);
    storeOn(&parts.panel, &Panel::formatChosen, &WindowSettings::setFormat);
    storeOn(&parts.panel, &Panel::destinationChanged, &WindowSettings::setDestination);
    storeOn(&parts.panel, &Panel::scaleChanged, &WindowSettings::setScale);
    storeOn(&parts.panel, &Panel::blockSizeChanged, &WindowSettings::setBlockSize);
    storeOn(&parts.panel, &Panel::qualityChanged, &WindowSettings::setQuality);
    // The action has already toggled its own check mark.
    storeOn(&parts.showPreview, &QAction::triggered, &WindowSettings::setShowPreview);
    connect(&parts.showPreview, &QAction::triggered, this, &SettingsController::previewSwitched);
    connect(&parts.panel, &Panel::chooseDestinationClicked, this,
            &SettingsController::chooseDestination);
    connect(&parts.outputNames, &QAction::triggered, this, &SettingsController::chooseOutputNames);
    connect(&parts.resetToDefaults, &QAction::triggered, this,
            &SettingsController::resetToDefaults);
}

SettingsController::~SettingsController() = default;

template <typename Sender, typename... Arguments, typename Value>
void SettingsController::storeOn(Sender *sender, void (Sender::*signal)(Arguments...),
                                 void (WindowSettings::*setter)(Value))
{
    connect(sender, signal, this, [this, setter](std::decay_t<Value> value) {
        store([&](WindowSettings &settings) { (settings.*setter)(value); });
    });
}

template <typename Write> void SettingsController::store(Write write)
{
    try {
        write(*m_settings);
    } catch (const platform::OSError &error) {
        // The value stays in the store and goes out with the next save. At
        // start-up the box waits for the event loop: shown from here, its own
        // loop would run before what ends the program on a request to end is
        // connected.
        const auto show = [this, text = error.text()] { Q_EMIT errorOccurred(text); };
        if (m_applied)
            show();
        else
            QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
    }
}

void SettingsController::apply()
{
    m_settings = std::make_unique<WindowSettings>(settings::chooseSettingsFolder(
        m_environment.applicationFolder, m_identity.companyName, m_identity.productName));
    // The setters fire the change handlers, which write each value back.
    widgets::SettingsPanel &panel = m_parts.panel;
    const QString destination = m_settings->destination();
    panel.setDestination(destination.isEmpty() ? platform::desktopFolder() : destination);
    panel.setFormat(m_settings->format());
    panel.setScale(m_settings->scale());
    // Stored only once the user has chosen pixels.
    if (const int pixels = m_settings->blockSize(); pixels > 0)
        panel.setBlockSize(pixels);
    panel.setQuality(m_settings->quality());
    m_parts.showPreview.setChecked(m_settings->showPreview());
    m_parts.keepCameraInformation.setChecked(m_settings->keepsCameraInformation());
    m_parts.keepFolderStructure.setChecked(m_settings->keepsFolderStructure());
    handOverChoices();
    Q_EMIT previewSwitched(m_settings->showPreview());
    m_applied = true;
}

QString SettingsController::folder() const
{
    return m_settings->folder();
}

int SettingsController::parallel() const
{
    return m_settings->parallel();
}

void SettingsController::handOverChoices()
{
    const widgets::SettingsPanel &panel = m_parts.panel;
    // The names are those stored, also when the file could not be written:
    // the store keeps them for its next save.
    Q_EMIT choicesChanged(pipeline::BatchChoices{
        .effect = panel.isSimpleEffect() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree,
        .scale = panel.scale(),
        .blockSize = panel.blockSize(),
        .format = panel.format(),
        .quality = panel.quality(),
        .destination = panel.destination(),
        .keepsCameraInformation = m_parts.keepCameraInformation.isChecked(),
        .keepsFolderStructure = m_parts.keepFolderStructure.isChecked(),
        .namePattern = m_settings->namePattern(),
        .takenNames = m_settings->skipsTakenNames() ? pipeline::TakenNames::Skip
                                                    : pipeline::TakenNames::AddNumber,
    });
}

void SettingsController::chooseDestination()
{
    for (const QString &folder : m_parts.folders.choose(false)) {
        if (!folder.trimmed().isEmpty())
            m_parts.panel.setDestination(folder);
    }
}

void SettingsController::chooseOutputNames()
{
    // Window-modal without a loop of its own: a running batch goes on.
    auto *dialog = new widgets::OutputNamesDialog(&m_parts.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPattern(m_settings->namePattern());
    dialog->setSkipsTakenNames(m_settings->skipsTakenNames());
    const widgets::SettingsPanel &panel = m_parts.panel;
    // The current picture's name, when there is one; the dialog's own else.
    const platform::FileName current = m_parts.list.currentName();
    const pipeline::NameFields example{
        .name = current.isEmpty() ? QString() : pipeline::OutputNames::sourceName(current),
        .effect = panel.isSimpleEffect() ? pipeline::Effect::Simple : pipeline::Effect::Quadtree,
        .scale = panel.scale(),
        .number = 1};
    dialog->setExample(example, panel.format());
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString pattern = dialog->pattern();
        const bool skips = dialog->skipsTakenNames();
        // Stored only when changed: untouched, the file stays as it was.
        if (pattern != m_settings->namePattern())
            store([&](WindowSettings &settings) { settings.setNamePattern(pattern); });
        if (skips != m_settings->skipsTakenNames())
            store([&](WindowSettings &settings) { settings.setSkipsTakenNames(skips); });
        handOverChoices();
    });
    dialog->open();
}

void SettingsController::resetToDefaults()
{
    if (m_settings->isDiscarded())
        return; // already restarting
    using desktop::MessageResult;
    const MessageResult answer = m_environment.dialogs.message(
        {&m_parts.window,
         //: Asked before the settings go back to their defaults, which
         //: starts the program anew.
         tr("Restart Application?"),
         tr("Confirmation"),
         desktop::MessageIcon::Question,
         {{MessageResult::Yes, tr("Yes")}, {MessageResult::No, tr("No")}}});
    if (answer != MessageResult::Yes)
        return;
    Q_EMIT aboutToRestart();
    // This instance must not write the file again: the new one starts from
    // the defaults.
    m_settings->discard();
    m_environment.shell.startProgram(m_environment.executablePath);
    Q_EMIT restarted();
}

} // namespace app
