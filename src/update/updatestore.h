#pragma once

#include "platform/settingsfile.h"

#include <QString>

#include <optional>

namespace update {

// The update check's own per-user store: an INI file with the section
// "Settings", kept by the rules of platform::SettingsFile. Reads that fail
// give the default; writes that fail are ignored, as the check never
// reports them.
class UpdateStore
{
public:
    // Opens `folder`/`fileName`, creating the folder when missing. Check
    // isOpen(): a store whose folder cannot be made, or whose file is not
    // used (anything but a small regular file), reads defaults and writes
    // nothing.
    UpdateStore(const QString &folder, const QString &fileName);

    bool isOpen() const { return m_store && !m_store->isKeptInMemory(); }

    QString readText(const QString &name, const QString &def) const;
    int readInteger(const QString &name, int def) const;
    // True when the file now holds the value.
    bool writeText(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int value);

private:
    std::optional<platform::SettingsFile> m_store;
};

// The folder of the store: the user's configuration folder, then the
// maker's folder.
QString defaultUpdateStoreFolder(const QString &companyName);

} // namespace update
