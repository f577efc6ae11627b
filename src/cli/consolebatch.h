#pragma once

#include "cli/batchcommand.h"
#include "cli/namedpictures.h"
#include "faces/facesearch.h"
#include "pipeline/batch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>
#include <optional>
#include <variant>

namespace cli {

// How a batch without a window runs.
struct ConsoleBatchSetup
{
    pipeline::BatchChoices choices; // the name pattern checked by the caller
    QString toolFolder;
    QString tempFolder;    // private to this process
    QString destination;   // made by the caller
    int jobs = 0;          // 0: one per core, within the memory at hand
    bool quiet = false;    // no progress
    bool terminal = false; // progress on one line that updates itself
    QString program;       // names the program in its own messages
};

// Converts the pictures with the window's batch engine, writing each
// result's path to `out` and progress and failures to `err` as they come.
class ConsoleBatch : public QObject
{
    Q_OBJECT

public:
    ConsoleBatch(const ConsoleBatchSetup &setup, std::FILE *out, std::FILE *err,
                 QObject *parent = nullptr);

    // With faces to pixelate, their search runs ahead of the conversions,
    // one picture after the other, and each picture is handed to the batch
    // once its faces are known.
    void start(const NamedInputs &inputs);
    // Ends the running tools; nothing half-written is left.
    void stop();

Q_SIGNALS:
    // 0: every picture converted (or skipped for a taken name); 1: some
    // failed, or a result's path could not be written; 141: the reader of
    // the paths went away; 130: stopped.
    void finished(int exitStatus);

private:
    std::optional<pipeline::BatchImage> nextImage();
    // The areas of the picture `number` with its faces, once they are
    // known, or why it cannot be converted.
    std::variant<QList<QRect>, QString> withFacesOf(qsizetype number,
                                                    const QList<QRect> &areas) const;
    void facesKnown(int searched, const faces::PictureFaces &outcome);
    void imageStarted(int index, const platform::FileName &input);
    void imageFinished(int index, const pipeline::ConversionResult &result);
    void batchFinished(int stored, int failed, bool stopped);
    void failed(const NamedPicture &picture, const QString &reason);
    void skippedFaceless(const NamedPicture &picture);
    void progress(const QString &line);
    // A line on standard error, its control characters shown, not obeyed.
    void say(const QString &line);
    void clearLine(); // the terminal's progress line, when one is shown
    void outputFailed(int error);

    ConsoleBatchSetup m_setup;
    std::FILE *m_out;
    std::FILE *m_err;
    pipeline::Batch m_batch;
    QList<NamedPicture> m_pictures;
    qsizetype m_next = 0;
    QList<qsizetype> m_taken; // the picture each batch index stands for
    faces::FaceSearch m_search;
    QList<qsizetype> m_searched;                       // the picture each searched path stands for
    QList<std::optional<faces::PictureFaces>> m_faces; // by picture, once searched
    int m_faceless = 0;                                // skipped for having no faces
    qsizetype m_searchShown = -1; // the picture whose search the terminal shows
    int m_done = 0;
    int m_failed = 0;        // refused, or the tool made nothing
    bool m_lineOpen = false; // the terminal's progress line waits for its end
    int m_outputError = 0;   // errno of the failed write to `out`
};

// The program run from the command line without a window: --convert,
// --help, --version and mistakes. Gives the exit status.
int runBatchCommand(const BatchCommand &command, int &argc, char **argv);

} // namespace cli
