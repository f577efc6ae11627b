#pragma once

#include "batchchoices.h"
#include "conversion.h"
#include "outputnames.h"
#include "toolcommand.h"

#include "platform/filenames.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pipeline {

class ToolWorker;

// Where a batch stores one image under the default name pattern before the
// name is made unique: the destination, a separator unless it ends in one,
// the input's file name without the part from its last dot on, ".", the
// format in lower case.
QString batchOutputPath(const QString &destination, const QString &input, const QString &format);

// The folder a typed destination names, as a desktop user means it: "~"
// alone or before a separator stands for the home folder, and a relative
// path is taken from the home folder (never from wherever the program was
// started). Empty stays empty.
QString resolveDestination(const QString &typed, const QString &home = QDir::homePath());

// What a finished batch says beside "Completed": "3 converted", or
// "9 converted, 1 failed" when any image produced no file; ", stopped" is
// added when the user ended it early. Results from pictures that could be
// read only in part are counted in brackets: "3 converted (1 from a
// damaged picture)". Pictures skipped for a taken name follow the failed:
// "3 converted, 2 skipped".
QString batchSummary(int stored, int failed, bool stopped = false, int fromDamaged = 0,
                     int skipped = 0);

// One image of a batch as the window gives it when the image's turn comes.
struct BatchImage
{
    platform::FileName input;
    QString destination; // the folder as typed (see resolveDestination); made when missing
    QString format;      // a name of outputFormats()
    Effect effect = DefaultEffect;
    int scale = DefaultScale;
    QSize size = {};              // as listed; tells how much memory the tool will take
    bool damaged = false;         // listed as readable only in part
    int quality = DefaultQuality; // of a JPEG or WebP result
    // The result keeps the source's dates, camera and copyright.
    bool keepsCameraInformation = false;
    // A folder below the destination for the result, made when missing
    // ("2024/May"; "" for the destination itself). Never leaves it: taken
    // from a folder walk, not from the user's typing.
    QString subfolder = {};
    // The result's name (see OutputNames; checked before the batch starts)
    // and what becomes of the picture when that name is taken.
    QString namePattern = OutputNames::defaultPattern();
    TakenNames takenNames = TakenNames::AddNumber;
    int blockSize = 0; // blocks of this many pixels in place of the scale; 0: the scale
    // The parts of the picture to pixelate, in its own pixels upright
    // (as the list shows it); empty: the whole picture.
    QList<QRect> areas = {};
};

// One picture of a batch as its list knows it when its turn comes.
struct BatchPicture
{
    platform::FileName name;
    QSize size = {};      // upright, as listed
    bool damaged = false; // readable only in part
    QString folder = {};  // below the folder it was listed with, when listed with its sub-folders
    QList<QRect> areas = {}; // its own parts to pixelate (drawn, or faces found)
};

// A region given for every picture that cannot be pixelated on one.
struct RegionMisfit
{
    QString given;   // the region as the user gave it
    QString problem; // why, as pipeline::Areas::problem() words it
};

// The image a batch converts for `picture` with `choices`, its result going
// below `destination` (clean and absolute): the choices' regions placed on
// the picture, then its own areas. A region that does not fit the picture
// fails it: pixelating less than the user asked to hide, and storing the
// picture all the same, would be worse.
std::variant<BatchImage, RegionMisfit> makeBatchImage(const BatchChoices &choices,
                                                      const BatchPicture &picture,
                                                      const QString &destination);

// How many conversions a batch runs at once: `setting` when positive, but
// never more than one per core; one per core for anything else.
int conversionsAtOnce(int setting, int cores);

// What the tool takes, in bytes, to convert a picture of that size: it
// holds the picture several times over in 32-bit floats. With `areas` (as
// in BatchImage) it holds one area's crop at a time, but may hold an
// untouched copy of the picture beside the one it draws on. Quadtree's
// cells take more than Simple's blocks.
qint64 conversionMemory(QSize size, const QList<QRect> &areas = {}, Effect effect = Effect::Simple);

// How long one picture of that size may keep a batch's warm worker busy
// before the worker counts as hung: many times what G'MIC takes on a busy
// machine.
std::chrono::milliseconds batchTimeLimit(QSize size);

// Converts images beside the event loop, several at once (see
// setParallel()), each conversion on a G'MIC worker of its own that is
// started with the batch and kept warm for its next picture (the
// command-line tool where no worker can start). It asks for each next image only when that image's
// turn comes, so what the user changes meanwhile (the list, the destination, the format, the
// effect, the scale) applies to the rest. Output names are chosen in list order when each image
// starts, skipping the names of conversions still running, so they are those one after the other
// gives; except that a name left free by an image that fails while later ones with the same name
// have started stays unused (or, when taken names are skipped, the later ones are skipped). An
// image skipped for its name, or whose name the pattern cannot give, is reported when its turn
// comes without running the tool.
class Batch : public QObject
{
    Q_OBJECT

public:
    // Gives the next image, or nothing when the batch is done.
    using NextImage = std::function<std::optional<BatchImage>()>;

    explicit Batch(QObject *parent = nullptr);
    ~Batch() override;

    // Up to `conversions` at once (0: one per core; never more than the
    // cores, see conversionsAtOnce()), fewer when the
    // estimated memory of the pictures being converted would pass `memory`
    // bytes (-1: no limit); one always runs. Each tool run gets its share
    // of the cores as threads. For the next start().
    void setParallel(int conversions, qint64 memory = -1);

    // For images that become ready later than their turn (a search that
    // runs ahead of the batch): while `more` is true, `next` answering
    // nothing means "none ready yet", and the batch, converting or idle,
    // waits for imagesReady(); an empty answer then ends the list only
    // once this is false again. Setting it false while the batch runs asks
    // `next` once more. Kept for later start()s.
    void setMoreToCome(bool more);
    // Asks `next` again for images to fill the free conversions.
    void imagesReady();

    // `toolFolder` holds the tool; `tempFolder` is private to this process.
    void start(const QString &toolFolder, const QString &tempFolder, NextImage next);
    // Ends the running tools and the batch; nothing half-written is left.
    void stop();
    bool isRunning() const { return m_running; }

    // The record of the last tool run that finished.
    const CommandLog &log() const { return m_log; }
    // How many stored results of the running or last batch came from
    // damaged pictures.
    int storedFromDamaged() const { return m_storedFromDamaged; }
    // How many images of the running or last batch were skipped because
    // their name was taken; finished() counts them neither as stored nor
    // as failed.
    int skipped() const { return m_skipped; }

Q_SIGNALS:
    // `index` counts the images of this batch from 0, in the order they
    // were taken; they may finish in another.
    void imageStarted(int index, const platform::FileName &input);
    void imageFinished(int index, const pipeline::ConversionResult &result);
    void finished(int stored, int failed, bool stopped);

private:
    struct Slot
    {
        std::unique_ptr<ToolWorker> worker; // outlives the conversion that uses it
        std::unique_ptr<Conversion> conversion;
        int index = -1; // the image it converts; -1 when free
        QString output;
        qint64 memory = 0;
        bool damaged = false;
    };

    void startMore();
    void endWorkers();
    // Where the next image's result goes, or what is reported for it in
    // place of a conversion.
    std::variant<QString, ConversionResult> outputOf(const BatchImage &image) const;
    void passOver(const BatchImage &image, const ConversionResult &result);
    void startImage(Slot &slot, int slotNumber, const BatchImage &image, const QString &output,
                    qint64 memory);
    void conversionFinished(Slot &slot, const ConversionResult &result);
    int runningCount() const;

    std::vector<Slot> m_slots;
    NextImage m_next;
    std::optional<BatchImage> m_waiting; // taken, waiting for memory to start
    QSet<QString> m_reserved;            // outputs of running conversions
    CommandLog m_log;
    QString m_toolFolder;
    QString m_tempFolder;
    int m_parallelSetting = 0;
    qint64 m_memoryLimit = -1;
    qint64 m_memoryInUse = 0;
    int m_threadsEach = 1;
    int m_index = 0;
    int m_stored = 0;
    int m_storedFromDamaged = 0;
    int m_failed = 0;
    int m_skipped = 0;
    bool m_running = false;
    bool m_stopping = false;
    bool m_listDone = false;
    bool m_moreToCome = false;
};

} // namespace pipeline
