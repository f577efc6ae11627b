#pragma once

#include "platform/inistore.h"

#include <QString>

#include <optional>

namespace update {

// The update check's own per-user store: an INI file with the section
// "Settings", every write saved at once and atomically. Reads that fail give
// the default; writes that fail are ignored, as the check never reports them.
class UpdateStore
{
public:
    // Opens `folder`/`fileName`, creating the folder when missing. Check
    // isOpen(): a store that could not be opened reads defaults and writes
    // nothing.
    UpdateStore(const QString &folder, const QString &fileName);

    bool isOpen() const { return m_store.has_value(); }

    QString readText(const QString &name, const QString &def) const;
    int readInteger(const QString &name, int def) const;
    bool writeText(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int value);

private:
    bool save();

    std::optional<platform::IniStore> m_store;
};

// The folder of the store: the user's configuration folder, then the
// maker's folder.
QString defaultUpdateStoreFolder(const QString &companyName);

} // namespace update
