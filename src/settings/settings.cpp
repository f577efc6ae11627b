#include "settings.h"

#include "pipeline/outputnames.h"
#include "platform/folders.h"
#include "platform/oserror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace settings {

QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName)
{
    QString folder = QDir::cleanPath(applicationFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (platform::isFolderWritable(folder) &&
        isOwnSettingsFile(folder + QStringLiteral("settings.ini")))
        return folder;
    const QString home = platform::userConfigFolder();
    const QString company = home + QLatin1Char('/') + companyName;
    const QString product = company + QLatin1Char('/') + productName;
    QDir().mkpath(home);
    QDir().mkdir(company);
    QDir().mkdir(product);
    return product + QLatin1Char('/');
}

bool isOwnSettingsFile(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (file.isSymLink())
        return false;
    if (!file.exists())
        return true;
    const std::variant<QByteArray, int> read = platform::readSmallFile(fileName);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&read))
        return bytes->isEmpty() || platform::hasSettingsSection(*bytes);
    return false;
}

namespace {

const QString Section = QStringLiteral("Settings");

} // namespace

WindowSettings::WindowSettings(const QString &folder)
    : m_folder(folder),
      // Beside the program the file is never written through a link; the
      // per-user one may be a link, as people manage their configuration
      // files with links.
      m_store(std::make_unique<platform::SettingsFile>(
          folder + QStringLiteral("settings.ini"), Section,
          folder.startsWith(platform::userConfigFolder() + QLatin1Char('/'))
              ? platform::SettingsFile::Links::Follow
              : platform::SettingsFile::Links::Refuse))
{
}

WindowSettings::~WindowSettings() = default;

QString WindowSettings::fileName() const
{
    return m_folder + QStringLiteral("settings.ini");
}

QString WindowSettings::read(const char *key, const QString &fallback) const
{
    return m_store ? m_store->readText(QString::fromLatin1(key), fallback) : fallback;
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
    return m_store ? m_store->readInteger(QStringLiteral("Scale"), 5) : 5;
}

int WindowSettings::quality() const
{
    const int value = m_store ? m_store->readInteger(QStringLiteral("Quality"), 90) : 90;
    return value >= 1 && value <= 100 ? value : 90;
}

bool WindowSettings::showPreview() const
{
    return read("ShowPreview", {}) == QStringLiteral("ON");
}

bool WindowSettings::keepsCameraInformation() const
{
    return read("KeepMetadata", {}) == QStringLiteral("ON");
}

QString WindowSettings::namePattern() const
{
    return read("NamePattern", pipeline::OutputNames::defaultPattern());
}

bool WindowSettings::skipsTakenNames() const
{
    return read("TakenNames", {}) == QStringLiteral("SKIP");
}

bool WindowSettings::keepsFolderStructure() const
{
    return read("KeepStructure", {}) != QStringLiteral("OFF");
}

int WindowSettings::blockSize() const
{
    const int value = m_store ? m_store->readInteger(QStringLiteral("BlockSize"), 0) : 0;
    return std::max(value, 0);
}

int WindowSettings::parallel() const
{
    const int value = m_store ? m_store->readInteger(QStringLiteral("Parallel"), 0) : 0;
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

void WindowSettings::setQuality(int quality)
{
    store("Quality", QString::number(quality));
}

void WindowSettings::setShowPreview(bool on)
{
    store("ShowPreview", on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void WindowSettings::setKeepsCameraInformation(bool on)
{
    store("KeepMetadata", on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void WindowSettings::setNamePattern(const QString &pattern)
{
    store("NamePattern", pattern);
}

void WindowSettings::setSkipsTakenNames(bool on)
{
    store("TakenNames", on ? QStringLiteral("SKIP") : QStringLiteral("NUMBER"));
}

void WindowSettings::setKeepsFolderStructure(bool on)
{
    store("KeepStructure", on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void WindowSettings::setBlockSize(int pixels)
{
    store("BlockSize", QString::number(pixels));
}

void WindowSettings::store(const char *key, const QString &value)
{
    if (!m_store)
        return; // the program is restarting with the defaults
    if (std::optional<platform::OSError> failure = m_store->write(QString::fromLatin1(key), value))
        throw *failure;
}

void WindowSettings::discard()
{
    // What stands there when the settings are kept in memory is not ours.
    if (m_store && !m_store->isKeptInMemory())
        QFile::remove(fileName());
    m_store.reset();
}

} // namespace settings
