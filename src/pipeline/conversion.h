#pragma once

#include "capturedrun.h"
#include "outputformats.h"
#include "outputnames.h"
#include "toolcommand.h"

#include "metadata/colourprofile.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pipeline {

class ToolWorker;
struct WorkerOutcome;

// Everything one conversion needs; the window fills it from its controls
// at the moment the image's turn comes.
struct ConversionJob
{
    QString input;
    QString output; // already made unique by the caller
    Effect effect = DefaultEffect;
    int scale = DefaultScale;
    QString toolFolder;        // holds the tool "gmic"; the tool's working folder
    QString tempFolder;        // private to this process; the tool writes its result here
    QStringList environment;   // "NAME=value" entries added to the tool's environment
    double simpleFactor = 1.0; // a preview's reduction: see makeToolCommand
    // Down the picture, when not the same as across (0).
    double simpleFactorY = 0.0;
    // With areas on a part cut from a larger picture at full size (a
    // preview's 1:1 view): that picture's size (see ToolCommandOptions).
    QSize wholePicture = {};
    // Set apart the files of conversions running at once in one private
    // folder: part of their names. At most one running conversion has each.
    QString tag = {};
    int quality = DefaultQuality; // of a JPEG or WebP result, 1 to 100
    // How long the warm worker may take before it counts as hung (0: its
    // own limit).
    std::chrono::milliseconds timeLimit{0};
    // The result carries the input's colour profile, so that it shows the
    // input's colours (a preview turns its own pixels instead).
    bool keepsColourProfile = true;
    // The result keeps the input's dates, camera and copyright (see
    // metadata::CameraInformation).
    bool keepsCameraInformation = false;
    // When the output's name is taken by the time the result is stored: the
    // next free name, or no result (the conversion counts as skipped).
    TakenNames takenNames = TakenNames::AddNumber;
    // Blocks of this many pixels in place of the scale (0: the scale
    // counts); a preview's reduction divides them (see makeToolCommand).
    int blockSize = 0;
    // The parts of the picture to pixelate, in its own pixels upright
    // (as the list shows it); empty: the whole picture.
    QList<QRect> areas = {};
};

struct ConversionResult
{
    bool stored = false;
    bool stopped = false;  // ended by stop() before a result was stored
    bool skipped = false;  // not stored as its name was taken (see TakenNames::Skip)
    QString failure = {};  // why nothing was stored, as a user reads it
    QString storedAs = {}; // the output path, or the next free name when it was taken
};

// What one tool run works with, made before it starts.
struct PreparedRun
{
    ToolCommand command;
    QString result;  // where the tool writes, in the private folder
    QString alias;   // a link or a copy standing for the input, when the tool needs one
    QString failure; // why the tool cannot be run on the input; then nothing runs
};

// The tool's program file inside its folder.
QString toolProgram(const QString &toolFolder);

// Clears a stale result of the job's tag from the private folder and gives
// the input a name
// and a form the tool reads as viewers show it (see ToolInput).
PreparedRun prepareRun(const ConversionJob &job);

// Judges a finished run and stores its result at the job's output path: as
// the tool wrote it for ".png" (and ".ppm", which only previews ask for),
// re-encoded for the other extensions of outputFormats(). The
// input's colour profile goes with it (see encodeResult()); the tool reads
// the pixels' numbers and leaves the profile out.
// A run counts only when the tool ended with status 0 and left a whole
// file; `toolMessage` (see CapturedRun::failureReason()) is the reason
// given when it failed. Never replaces anything: when the output name was taken
// meanwhile, or is a folder or a link, the result goes to the next free
// name, or nowhere when the job skips taken names. Leaves nothing of the run
// in the private folder.
ConversionResult storeResult(const ConversionJob &job, const PreparedRun &run, bool toolSucceeded,
                             const QString &toolMessage);

// Removes what a stopped run left in the private folder.
void discardRun(const PreparedRun &run);

// Encodes the tool's PNG in a format: JPEG and BMP flattened onto white as
// 8-bit RGB; PNG, WebP and TIFF 8-bit, with the alpha channel when the
// picture has one. `quality` (1 to 100) is the JPEG's and the WebP's.
// `profile` says what the pixels' colours are: a JPEG, PNG, WebP or TIFF
// carries it, a BMP (which carries none) gets the colours in sRGB, as
// viewers take a picture without a profile. Empty when the picture cannot
// be read (also when too large for the memory at hand) or encoded.
QByteArray encodeResult(const QString &pngFile, const QByteArray &format, int quality,
                        const metadata::ColourProfile &profile = {});

// True when the file is a PNG whose closing chunk is present: a tool that
// died while writing leaves a file without one.
bool isWholePng(const QString &path);
// The same for a result of either of the tool's formats a job can ask for
// (by its name): a PNG, or a binary PPM of the length its header gives.
bool isWholeResult(const QString &path);

// One image through the tool, beside the event loop: the preparation and
// the storing run on a worker thread, the tool as a child process. The log
// holds the record of the run.
class Conversion : public QObject
{
    Q_OBJECT

public:
    explicit Conversion(QObject *parent = nullptr);
    // Ends the tool and waits for a storing step under way.
    ~Conversion() override;

    // Runs go to the warm worker while it is available, else to the
    // command-line tool. The worker must outlive this object.
    void setWorker(ToolWorker *worker);
    void start(const ConversionJob &job);
    // Ends the run; finished() follows with `stopped` set unless the result
    // was already being stored, which then completes.
    void stop();
    bool isRunning() const { return m_running; }
    const CommandLog &log() const { return m_log; }

Q_SIGNALS:
    void finished(const pipeline::ConversionResult &result);

private:
    void runTool();
    void workerFinished(const WorkerOutcome &outcome);
    void toolFinished(bool succeeded, const QString &message);
    void end(const ConversionResult &result);

    CommandLog m_log;
    CapturedRun m_run;
    ToolWorker *m_worker = nullptr;
    bool m_inWorker = false; // the running tool is the worker
    ConversionJob m_job;
    PreparedRun m_prepared;
    QFutureWatcher<PreparedRun> m_preparing;
    QFutureWatcher<ConversionResult> m_storing;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace pipeline

Q_DECLARE_METATYPE(pipeline::ConversionResult)
