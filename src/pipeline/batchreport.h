#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace pipeline {

struct ConversionResult;

// One image of a batch that produced no file, and why.
struct BatchFailure
{
    int image = -1; // counted from 0 in the order the batch took its images
    QString input;  // as people read it (see platform::FileName::shown())
    QString reason;
};

// What a batch did, gathered while it runs, for what the user is told at
// its end: the counts, each failure with its reason, and the folder the
// results went to.
class BatchReport
{
    Q_DECLARE_TR_FUNCTIONS(pipeline::BatchReport)

public:
    // A new batch storing into `destination` (already resolved).
    void begin(const QString &destination);
    // `input` as people read it.
    void imageStarted(int image, const QString &input);
    void imageFinished(int image, const ConversionResult &result);
    // The counts as the batch gives them at its end.
    void end(int stored, int failed, bool stopped, int fromDamaged, int skipped = 0);

    int stored() const { return m_stored; }
    bool stopped() const { return m_stopped; }
    // In the order the images were taken, however they finished; pictures
    // skipped for a taken name too, with a reason that says so.
    const QList<BatchFailure> &failures() const { return m_failures; }
    // Where the last stored result went; where the batch began storing
    // when nothing was stored.
    const QString &destination() const { return m_destination; }

    // "Completed" or "Stopped", as the status bar says.
    QString outcome() const;
    // How many were converted and failed, as batchSummary() words them
    // (without ", stopped": outcome() says that).
    QString counts() const;
    // Both in one line: "Completed: 9 converted, 1 failed".
    QString oneLine() const;

private:
    QList<BatchFailure> m_failures;
    QList<QString> m_inputs; // by image
    QString m_destination;
    int m_stored = 0;
    int m_failed = 0;
    int m_fromDamaged = 0;
    int m_skipped = 0;
    bool m_stopped = false;
};

} // namespace pipeline
