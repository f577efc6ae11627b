#include "updatestore.h"

#include "platform/oserror.h"

#include <QDir>
#include <QStandardPaths>

namespace update {

namespace {

const QString Section = QStringLiteral("Settings");

} // namespace

UpdateStore::UpdateStore(const QString &folder, const QString &fileName)
{
    if (!QDir().mkpath(folder))
        return;
    try {
        m_store.emplace(QDir(folder).filePath(fileName));
    } catch (const platform::OSError &) {
        m_store.reset();
    }
}

QString UpdateStore::readText(const QString &name, const QString &def) const
{
    return m_store ? m_store->readString(Section, name, def) : def;
}

int UpdateStore::readInteger(const QString &name, int def) const
{
    return m_store ? m_store->readInteger(Section, name, def) : def;
}

bool UpdateStore::writeText(const QString &name, const QString &value)
{
    if (!m_store)
        return false;
    m_store->writeString(Section, name, value);
    return save();
}

bool UpdateStore::writeInteger(const QString &name, int value)
{
    if (!m_store)
        return false;
    m_store->writeInteger(Section, name, value);
    return save();
}

bool UpdateStore::save()
{
    try {
        m_store->updateFile();
        return true;
    } catch (const platform::OSError &) {
        return false;
    }
}

QString defaultUpdateStoreFolder(const QString &companyName)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(companyName);
}

} // namespace update
