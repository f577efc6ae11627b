/*
 * Finds a folder for settings.ini, opens the store on it and offers the window's choices as typed
 * getters and setters. The getters supply the defaults, and the setters all go through store(),
 * which saves at once. A null m_store means the settings were discarded: reads then give defaults
 * and writes do nothing.
 */
#include "settings.h"

#include "platform/folders.h"
#include "platform/oserror.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace app {

QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName)
{
    // cleanPath() drops a trailing slash except on a root, so "/opt/app/" is cut and gets its
    // slash back below, while "/" is returned as it is.
    QString folder = QDir::cleanPath(applicationFolder);
    if (platform::isFolderWritable(folder))
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString home = platform::userConfigFolder();
    const QString company = home + QLatin1Char('/') + companyName;
    const QString product = company + QLatin1Char('/') + productName;
    QDir().mkpath(home);
    // mkdir() creates a single level, so the company folder must come before the product folder.
    QDir().mkdir(company);
    QDir().mkdir(product);
    return product + QLatin1Char('/');
}

std::unique_ptr<platform::IniStore> openSettingsStore(const QString &settingsFolder)
{
    // Joined without a separator, so the folder passed in must end in "/".
    const QString fileName = settingsFolder + QStringLiteral("settings.ini");
    try {
        return std::make_unique<platform::IniStore>(fileName);
    } catch (const platform::OSError &) {
        QFile::remove(fileName);
    }
    // A second try, now that the unreadable file has been removed if possible.
    try {
        return std::make_unique<platform::IniStore>(fileName);
    } catch (const platform::OSError &) {
        // The file is still there and still unreadable: run on defaults and
        // let the first save replace it.
        return std::make_unique<platform::IniStore>(fileName, false);
    }
}

} // namespace app

namespace app {

namespace {

const QString Section = QStringLiteral("Settings");

} // namespace

WindowSettings::WindowSettings(const QString &folder)
    : m_folder(folder), m_store(openSettingsStore(folder))
{
}

WindowSettings::~WindowSettings() = default;

QString WindowSettings::fileName() const
{
    return m_folder + QStringLiteral("settings.ini");
}

QString WindowSettings::read(const char *key, const QString &fallback) const
{
    return m_store ? m_store->readString(Section, QString::fromLatin1(key), fallback) : fallback;
}

QString WindowSettings::destination() const
{
    return read("Destination", {});
}

QString WindowSettings::format() const
{
    return read("Format", QStringLiteral("PNG"));
}

int WindowSettings::scale() const
{
    // The stored number is returned without a range check.
    return m_store ? m_store->readInteger(Section, QStringLiteral("Scale"), 5) : 5;
}

bool WindowSettings::showPreview() const
{
    // The match is exact: a missing key or "on" in small letters counts as off.
    return read("ShowPreview", {}) == QStringLiteral("ON");
}

int WindowSettings::parallel() const
{
    const int value = m_store ? m_store->readInteger(Section, QStringLiteral("Parallel"), 0) : 0;
    // A negative entry such as -3 becomes 0, while 4 stays 4.
    return std::max(value, 0);
}

void WindowSettings::setDestination(const QString &destination)
{
    store("Destination", destination);
}

void WindowSettings::setFormat(const QString &format)
{
    store("Format", format);
}

void WindowSettings::setScale(int scale)
{
    store("Scale", QString::number(scale));
}

void WindowSettings::setShowPreview(bool on)
{
    store("ShowPreview", on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void WindowSettings::store(const char *key, const QString &value)
{
    if (!m_store)
        return; // the program is restarting with the defaults
    m_store->writeString(Section, QString::fromLatin1(key), value);
    m_store->updateFile();
}

void WindowSettings::discard()
{
    QFile::remove(fileName());
    // Without the store, a setter called later cannot bring the deleted file back.
    m_store.reset();
}

} // namespace app
