#pragma once

#include "pipeline/batchchoices.h"
#include "platform/settingsfile.h"

#include <QString>

#include <memory>
#include <optional>

namespace settings {

// The folder of settings.ini, ending in "/": the application folder when a
// file can be created there and its settings.ini, if any, is ours (see
// isOwnSettingsFile()), else the user's configuration folder below
// "<company>/<product>/".
QString chooseSettingsFolder(const QString &applicationFolder, const QString &companyName,
                             const QString &productName);

// Whether the program may keep its settings in `fileName` beside itself: when
// nothing is there, or an empty file, or a settings file (one with a
// "[Settings]" section). Never a link, whatever it leads to, and never
// anything else: the folder may be shared, and a link or someone's own file
// placed there must not be overwritten.
bool isOwnSettingsFile(const QString &fileName);

// Where a stored choice of a batch came from (see
// WindowSettings::batchChoices()).
struct StoredChoice
{
    enum class Source
    {
        Default, // the file holds none, or one that cannot be used
        Read,    // the file's value
        Bounded, // the file's value was out of range: the nearest one that is not
    };
    Source source = Source::Default;
    QString stored = {}; // the file's text, when it holds the key
};

// Where each choice batchChoices() gives came from; those not stored
// (the effect, regions, faces) are the defaults.
struct StoredChoices
{
    StoredChoice destination = {}, format = {}, scale = {}, blockSize = {}, quality = {},
                 keepsCameraInformation = {}, keepsFolderStructure = {}, namePattern = {},
                 takenNames = {};
};

// The main window's choices in settings.ini: read once at start, and every
// change written to the file at once. The file in the user's configuration
// folder may be a link, and is written through; beside the program a link
// is never written through.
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
    // Of JPEG and WebP results: 1 to 100, 90 when absent or anything else.
    int quality() const;
    bool showPreview() const;
    // How many images a batch converts at once: 0 (the default, also for
    // anything but a positive number) for one per core within the memory at
    // hand, 1 for one after the other. Set only in the file.
    int parallel() const;
    // Whether results keep the source's dates, camera and copyright: "ON";
    // off when absent.
    bool keepsCameraInformation() const;
    // Whether results of pictures added with their sub-folders go into the
    // same folders below the destination: on unless "OFF".
    bool keepsFolderStructure() const;
    // The results' name pattern (see pipeline::OutputNames), as stored:
    // "{name}" when absent. Checked where it is used.
    QString namePattern() const;
    // Whether a picture whose result's name is taken is skipped ("SKIP")
    // rather than given the next number; numbered when absent.
    bool skipsTakenNames() const;
    // Blocks of this many pixels in place of the scale's percentage: a
    // positive number; 0 (also when absent or anything else) for the
    // percentage.
    int blockSize() const;

    // A batch's choices as settings.ini holds them, each as a batch takes
    // it: a destination left empty is the desktop folder, a format only as
    // the window lists it (else PNG), a scale within 1 to 100, blocks of at
    // most pipeline::MaxBlockSize pixels, a quality as quality() reads it.
    // `sources`, when given, says where each came from.
    pipeline::BatchChoices batchChoices(StoredChoices *sources = nullptr) const;
    // Stores those of `choices` that settings.ini keeps and that differ
    // from batchChoices(): untouched, the file stays as it was. Throws as
    // the setters below, once all are stored.
    void storeBatchChoices(const pipeline::BatchChoices &choices);

    // Each stores its value and rewrites the file. They throw
    // platform::OSError the first time the file cannot be written (or is not
    // used, see platform::SettingsFile); later failures are silent, as one
    // report a run says it all. The value stays and goes out with the next
    // save that works.
    void setDestination(const QString &destination);
    void setFormat(const QString &format);
    void setScale(int scale);
    void setQuality(int quality);
    void setShowPreview(bool on);
    void setKeepsCameraInformation(bool on);
    void setKeepsFolderStructure(bool on);
    void setNamePattern(const QString &pattern);
    void setSkipsTakenNames(bool on);
    void setBlockSize(int pixels);

    // Deletes the file; nothing is written from then on, so a restarted
    // program starts from the defaults.
    void discard();
    bool isDiscarded() const { return !m_store; }

private:
    QString read(const char *key, const QString &fallback) const;
    // The key's text as the file holds it; none when it holds no such key.
    std::optional<QString> stored(const char *key) const;
    void store(const char *key, const QString &value);

    QString m_folder;
    std::unique_ptr<platform::SettingsFile> m_store;
};

} // namespace settings
