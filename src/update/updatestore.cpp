/*
 * Wraps a platform::SettingsFile that exists only if its folder could be made. Without it, reads
 * hand back the caller's default, and writes are refused unless isOpen() holds. Integers are
 * written as decimal text through writeText(), so both kinds of write share one path and one
 * report of success.
 */
#include "updatestore.h"

#include <QDir>
#include <QStandardPaths>

namespace update {

namespace {

const QString Section = QStringLiteral("Settings");

} // namespace

UpdateStore::UpdateStore(const QString &folder, const QString &fileName)
{
    if (QDir().mkpath(folder))
        m_store.emplace(QDir(folder).filePath(fileName), Section);
}

QString UpdateStore::readText(const QString &name, const QString &def) const
{
    return m_store ? m_store->readText(name, def) : def;
}

int UpdateStore::readInteger(const QString &name, int def) const
{
    return m_store ? m_store->readInteger(name, def) : def;
}

bool UpdateStore::writeText(const QString &name, const QString &value)
{
    if (!isOpen())
        return false;
    // The check never reports a failed write.
    static_cast<void>(m_store->write(name, value));
    return m_store->isSaved();
}

bool UpdateStore::writeInteger(const QString &name, int value)
{
    return writeText(name, QString::number(value));
}

QString defaultUpdateStoreFolder(const QString &companyName)
{
    // GenericConfigLocation adds no application name of its own, so the company folder sits
    // directly below it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(companyName);
}

} // namespace update
