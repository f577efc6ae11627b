#include "settings.h"

#include "platform/files.h"
#include "platform/oserror.h"

#include <QDir>
#include <QFile>

namespace app {

QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName)
{
    QString folder = QDir::cleanPath(applicationFolder);
    if (platform::isFolderWritable(folder))
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString home = platform::userConfigFolder();
    const QString company = home + QLatin1Char('/') + companyName;
    const QString product = company + QLatin1Char('/') + productName;
    QDir().mkpath(home);
    QDir().mkdir(company);
    QDir().mkdir(product);
    return product + QLatin1Char('/');
}

std::unique_ptr<platform::IniStore> openSettingsStore(const QString &settingsFolder)
{
    const QString fileName = settingsFolder + QStringLiteral("settings.ini");
    try {
        return std::make_unique<platform::IniStore>(fileName);
    } catch (const platform::OSError &) {
        QFile::remove(fileName);
    }
    try {
        return std::make_unique<platform::IniStore>(fileName);
    } catch (const platform::OSError &) {
        // The file is still there and still unreadable: run on defaults and
        // let the first save replace it.
        return std::make_unique<platform::IniStore>(fileName, false);
    }
}

} // namespace app
