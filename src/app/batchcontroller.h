#pragma once

#include <QObject>
#include <QString>

#include "batchrows.h"
#include "pipeline/batchchoices.h"
#include "pipeline/batchreport.h"

#include <memory>
#include <optional>

namespace pipeline {
class Batch;
class PrivateFolder;
struct BatchImage;
struct ConversionResult;
} // namespace pipeline

namespace platform {
class FileName;
}

namespace widgets {
class ImageListWidget;
}

namespace app {

// Runs the batch for the main window. The batch reads the image list and
// the latest choices (setChoices()) afresh for every image, so what the
// user changes meanwhile applies to the rest, and marks the rows whose
// image failed. What goes on reaches the window through the signals.
class BatchController : public QObject
{
    Q_OBJECT

public:
    struct Views
    {
        widgets::ImageListWidget &list;
    };

    // `toolFolder` holds the tool.
    BatchController(const Views &views, QString toolFolder, QObject *parent = nullptr);
    ~BatchController() override;

    bool isConverting() const;
    // Converts the list's rows in order, `parallel` images at once (0: one
    // per core; see pipeline::Batch::setParallel()), rows added meanwhile
    // included. A missing tool, a destination that is not a full path or
    // cannot be made or written, a private folder that cannot be made, or a
    // name pattern that cannot name results is reported through
    // errorOccurred() and starts nothing. With BatchScope::Failed only the rows whose picture
    // failed the last time are converted again; nothing starts when there are none.
    enum class BatchScope
    {
        All,
        Failed
    };
    void startBatch(int parallel, BatchScope scope = BatchScope::All);
    // Ends the running tools and the batch; nothing half-written is left.
    void stopBatch();
    // Stops the running batch, or starts one of every row.
    void convertOrStop(int parallel);
    // The choices now; a running batch takes them from its next picture
    // on. The name pattern is checked when a batch starts.
    void setChoices(const pipeline::BatchChoices &choices);
    const pipeline::BatchChoices &choices() const { return m_choices; }
    // The rows the running or last batch took, and which image each became.
    const BatchRows &batchRows() const { return m_batchRows; }
    // The folder of this process the batch and the preview work in, made
    // when first needed; empty when it cannot be made.
    QString privateFolder();

public Q_SLOTS:
    // A failure's mark speaks of the last batch's rows: once they are
    // reordered, added to or taken from, the marks go, unless a batch runs.
    void clearFailureMarks();
    // Says again which follow-ups of the last batch there are to offer.
    void checkFollowUps();

Q_SIGNALS:
    void errorOccurred(const QString &text);
    void statusChanged(const QString &text);
    void logChanged(const QString &text);
    void batchStarted();
    // A batch asked for at a scale of 0 converts at this one; emitted
    // before it starts, for the window to show the scale it uses.
    void scaleRaised(int scale);
    void progressChanged(int done, int total);
    // `summary` as pipeline::batchSummary() words it.
    void batchFinished(const QString &summary);
    // Follows batchFinished() with what the batch did in detail.
    void batchReported(const pipeline::BatchReport &report);
    // "Convert Failed Again" and "Remove Converted from List" can be
    // offered: there are such rows and no batch runs.
    void followUpsChanged(bool failedAgain, bool removeConverted);

private:
    std::optional<pipeline::BatchImage> nextImage();
    void imageStarted(int index, const platform::FileName &input);
    void imageFinished(int index, const pipeline::ConversionResult &result);
    void reportProgress();
    void finished(int stored, int failed, bool stopped);

    widgets::ImageListWidget &m_list;
    QString m_toolFolder;
    // Declared first, so it goes last: the batch ends its tools before the
    // folder they work in is removed.
    std::unique_ptr<pipeline::PrivateFolder> m_tempFolder; // made when first needed
    std::unique_ptr<pipeline::Batch> m_batch;
    BatchRows m_batchRows; // the rows the running or last batch took
    pipeline::BatchChoices m_choices;
    QString m_destination; // where the running batch stores, absolute
    pipeline::BatchReport m_report;
    int m_started = 0;
    int m_done = 0;
};

} // namespace app
