#pragma once

#include "platform/inistore.h"

#include <QString>

#include <memory>

namespace app {

// The folder of settings.ini, ending in "/": the application folder when a
// file can be created there, else the user's configuration folder below
// "<company>/<product>/".
QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName);

// Opens the store on "<folder>settings.ini". A file that cannot be read or
// decoded is deleted and the store starts empty.
std::unique_ptr<platform::IniStore> openSettingsStore(const QString &settingsFolder);

// The main window's choices in settings.ini: read once at start, and every
// change written to the file at once.
class WindowSettings
{
public:
    explicit WindowSettings(const QString &folder);
    ~WindowSettings();

    const QString &folder() const { return m_folder; }
    QString fileName() const;

    QString destination() const;
    QString format() const;
    int scale() const;
    bool showPreview() const;
    // How many images a batch converts at once: 0 (the default, also for
    // anything but a positive number) for one per core within the memory at
    // hand, 1 for one after the other. Set only in the file.
    int parallel() const;

    // Each stores its value and rewrites the file. They throw
    // platform::OSError when the file cannot be written; the value stays
    // and goes out with the next save.
    void setDestination(const QString &destination);
    void setFormat(const QString &format);
    void setScale(int scale);
    void setShowPreview(bool on);

    // Deletes the file; nothing is written from then on, so a restarted
    // program starts from the defaults.
    void discard();
    bool isDiscarded() const { return !m_store; }

private:
    QString read(const char *key, const QString &fallback) const;
    void store(const char *key, const QString &value);

    QString m_folder;
    std::unique_ptr<platform::IniStore> m_store;
};

} // namespace app
