/*
 * Chooses where settings.ini lies and turns its text into the window's and a batch's choices, and
 * back. The folder from chooseSettingsFolder() ends in "/", which WindowSettings relies on when it
 * appends the file name. Getters read through one platform::SettingsFile, and setters go through
 * store(), which writes the text as given; ranges are applied on reading. batchChoices() gathers
 * the stored values with their origins, and storeBatchChoices() compares against it to write only
 * what changed. Once discard() has dropped the store, getters give defaults and setters do
 * nothing.
 */
#include "settings.h"

#include "pipeline/outputformats.h"
#include "pipeline/outputnames.h"
#include "platform/folders.h"
#include "platform/inistore.h"
#include "platform/oserror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace settings {

QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName)
{
    // cleanPath() drops a trailing slash except for the root "/", so the slash is added only where
    // it is missing: "/opt/app/" and "/opt/app" both end as "/opt/app/", and "/" stays "/".
    QString folder = QDir::cleanPath(applicationFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Both must hold: a writable folder with someone else's settings.ini in it is passed over for
    // the user's folder.
    if (platform::isFolderWritable(folder) &&
        isOwnSettingsFile(folder + QStringLiteral("settings.ini")))
        return folder;
    const QString home = platform::userConfigFolder();
    const QString company = home + QLatin1Char('/') + companyName;
    const QString product = company + QLatin1Char('/') + productName;
    // mkdir() makes one level only, so the parents must come first. Results are ignored, as
    // mkdir() also returns false for a folder that already exists; the path is returned even if it
    // could not be created.
    QDir().mkpath(home);
    QDir().mkdir(company);
    QDir().mkdir(product);
    return product + QLatin1Char('/');
}

bool isOwnSettingsFile(const QString &fileName)
{
    const QFileInfo file(fileName);
    // Must come before exists(), which follows links: a link to a missing target would otherwise
    // look like a free name and be accepted.
    if (file.isSymLink())
        return false;
    if (!file.exists())
        return true;
    // A folder, a FIFO, a file above the size limit or one that cannot be read gives an errno
    // value here and so counts as not ours.
    const std::variant<QByteArray, int> read = platform::readSmallFile(fileName);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&read))
        return bytes->isEmpty() || platform::hasSettingsSection(*bytes);
    return false;
}

namespace {

// Has to stay the section that platform::hasSettingsSection() looks for, or isOwnSettingsFile()
// would refuse the files written here.
const QString Section = QStringLiteral("Settings");

} // namespace

// `folder` must end in "/", as the file name is appended directly. The "/" added to the
// configuration folder in the comparison keeps a sibling such as "/home/u/.config2/" from passing
// as being inside "/home/u/.config".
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

// Gives the fallback after discard() too, when there is no store left to ask.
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
    return read("Format", pipeline::DefaultFormat);
}

// Returns the stored number without bounds: a 250 in the file is 250 here, while batchChoices()
// makes it 100.
int WindowSettings::scale() const
{
    return m_store ? m_store->readInteger(QStringLiteral("Scale"), pipeline::DefaultScale)
                   : pipeline::DefaultScale;
}

int WindowSettings::quality() const
{
    // The 0 for a missing key lies outside 1 to 100, so it takes the same way to the default as a
    // bad number. A stored 150 becomes the default, not 100.
    const int value = m_store ? m_store->readInteger(QStringLiteral("Quality"), 0) : 0;
    return value >= 1 && value <= 100 ? value : pipeline::DefaultQuality;
}

bool WindowSettings::showPreview() const
{
    // The comparison is exact: "on" or "1" in the file reads as off.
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
    // Tested against "OFF", unlike the switches that look for "ON", so a missing key or any other
    // text leaves it on.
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

// Tells a missing key from an empty value by passing read() a fallback that no value can equal.
// After discard() every key counts as absent, since read() then returns that fallback.
std::optional<QString> WindowSettings::stored(const char *key) const
{
    // No value holds a line break: it stands for a key the file lacks.
    const QString absent(QLatin1Char('\n'));
    const QString text = read(key, absent);
    return text == absent ? std::nullopt : std::optional<QString>(text);
}

namespace {

using Source = StoredChoice::Source;

// The number the file's text gives, if any.
std::optional<int> numberIn(const std::optional<QString> &text)
{
    return text ? platform::parseIniInteger(*text) : std::nullopt;
}

// Where a value came from that stands when the file's text is `read`
// (none: no such key), and is `used` as it is or bounded.
StoredChoice sourceOf(const std::optional<QString> &read, bool used, bool bounded = false)
{
    if (!read || !used)
        return {Source::Default, read.value_or(QString())};
    return {bounded ? Source::Bounded : Source::Read, *read};
}

} // namespace

pipeline::BatchChoices WindowSettings::batchChoices(StoredChoices *sources) const
{
    pipeline::BatchChoices choices;
    StoredChoices from;
    const std::optional<QString> destination = stored("Destination");
    choices.destination = destination.value_or(QString());
    // Judged before the desktop folder is filled in below; afterwards an empty stored destination
    // would look like one read from the file.
    from.destination = sourceOf(destination, !choices.destination.isEmpty());
    if (choices.destination.isEmpty())
        choices.destination = platform::desktopFolder();

    const std::optional<QString> format = stored("Format");
    // The window takes a format only as it lists it.
    const bool listed = format && pipeline::outputFormatNames().contains(*format);
    // Without a listed name, choices.format keeps the value a new BatchChoices starts with.
    if (listed)
        choices.format = *format;
    from.format = sourceOf(format, listed);

    const std::optional<QString> scale = stored("Scale");
    const std::optional<int> percent = numberIn(scale);
    // A stored 250 becomes 100, and as 250 != 100 its source is Bounded; a stored 40 stays 40 and
    // is Read. With no number the default is used, and has_value() makes the source Default
    // whatever the comparison says.
    choices.scale = std::clamp(percent.value_or(pipeline::DefaultScale), 1, 100);
    from.scale = sourceOf(scale, percent.has_value(), percent != choices.scale);

    const std::optional<QString> blockSize = stored("BlockSize");
    const std::optional<int> pixels = numberIn(blockSize);
    // Anything but a positive number stands for the scale.
    choices.blockSize = std::clamp(pixels.value_or(0), 0, pipeline::MaxBlockSize);
    // A parsed -5 becomes 0 and is marked Bounded; text without a number also gives 0, but as
    // Default.
    from.blockSize = sourceOf(blockSize, pixels.has_value(), pixels != choices.blockSize);

    const std::optional<QString> quality = stored("Quality");
    choices.quality = this->quality();
    // quality() replaces a bad number instead of bounding it, so equality shows whether the file's
    // value was used: 80 gives 80 and is Read, 150 gives the default quality and is Default.
    from.quality = sourceOf(quality, numberIn(quality) == choices.quality);

    choices.keepsCameraInformation = keepsCameraInformation();
    // The remaining choices pass true, so only a missing key makes their source Default.
    from.keepsCameraInformation = sourceOf(stored("KeepMetadata"), true);
    choices.keepsFolderStructure = keepsFolderStructure();
    from.keepsFolderStructure = sourceOf(stored("KeepStructure"), true);
    choices.namePattern = namePattern();
    from.namePattern = sourceOf(stored("NamePattern"), true);
    choices.takenNames =
        skipsTakenNames() ? pipeline::TakenNames::Skip : pipeline::TakenNames::AddNumber;
    from.takenNames = sourceOf(stored("TakenNames"), true);
    if (sources)
        *sources = from;
    return choices;
}

void WindowSettings::storeBatchChoices(const pipeline::BatchChoices &choices)
{
    // The comparison is with the values as a batch takes them, not with the raw text: with 250 in
    // the file and a chosen scale of 100 nothing is written and the 250 stays. Likewise the
    // desktop folder is not written out while the stored destination is empty.
    const pipeline::BatchChoices now = batchChoices();
    // A file that cannot be written still keeps every value for its next
    // save, so all go in before the failure is reported.
    std::optional<platform::OSError> failure;
    // Runs the setter only for a changed value and holds on to the first error, so that a throw
    // from one setter does not keep the later values from being stored.
    const auto storeIf = [&failure](bool changed, const auto &set) {
        try {
            if (changed)
                set();
        } catch (const platform::OSError &error) {
            if (!failure)
                failure = error;
        }
    };
    storeIf(choices.destination != now.destination, [&] { setDestination(choices.destination); });
    storeIf(choices.format != now.format, [&] { setFormat(choices.format); });
    storeIf(choices.scale != now.scale, [&] { setScale(choices.scale); });
    storeIf(choices.blockSize != now.blockSize, [&] { setBlockSize(choices.blockSize); });
    storeIf(choices.quality != now.quality, [&] { setQuality(choices.quality); });
    storeIf(choices.keepsCameraInformation != now.keepsCameraInformation,
            [&] { setKeepsCameraInformation(choices.keepsCameraInformation); });
    storeIf(choices.keepsFolderStructure != now.keepsFolderStructure,
            [&] { setKeepsFolderStructure(choices.keepsFolderStructure); });
    storeIf(choices.namePattern != now.namePattern, [&] { setNamePattern(choices.namePattern); });
    storeIf(choices.takenNames != now.takenNames,
            [&] { setSkipsTakenNames(choices.takenNames == pipeline::TakenNames::Skip); });
    if (failure)
        throw *failure;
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
    // "NUMBER" is only a readable opposite: skipsTakenNames() treats any text but "SKIP" as
    // numbering.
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
    // By the time this throws, the store already holds the value, which storeBatchChoices() relies
    // on. The store returns a failure only once, so later failed writes pass without a throw.
    if (std::optional<platform::OSError> failure = m_store->write(QString::fromLatin1(key), value))
        throw *failure;
}

// The store has to be asked before it is reset, as only it knows whether the file is in use. From
// the reset on isDiscarded() is true and no setter can create the file again.
void WindowSettings::discard()
{
    // What stands there when the settings are kept in memory is not ours.
    if (m_store && !m_store->isKeptInMemory())
        QFile::remove(fileName());
    m_store.reset();
}

} // namespace settings
