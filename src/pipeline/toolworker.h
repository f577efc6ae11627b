#pragma once

#include "capturedrun.h"
#include "toolcommand.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace pipeline {

// How a run in the worker ended.
struct WorkerOutcome
{
    enum class Kind
    {
        Succeeded,
        Failed,     // `message` says why
        Aborted,    // ended by abort()
        Unavailable // the worker cannot be started: run the command-line tool instead
    };
    Kind kind = Kind::Failed;
    QString message = {};
};

// G'MIC kept loaded in a worker process of ours ("gmic-worker" beside the
// tool), which runs the tool's arguments as the command-line tool would but
// without paying for its start every time. One run at a time.
//
// A worker that cannot start (missing, its library missing, of another
// version, or ending or silent before it has loaded G'MIC) is unavailable
// for good: each run then ends at once as Unavailable, for the caller to
// run the command-line tool. A worker that dies during a run, or is ended
// for taking too long or for a reply no worker sends, fails that run and is
// started again by the next; after a few such failures in a row it is
// unavailable too. The worker ends with this object, and with this process
// however it ends.
class ToolWorker : public QObject
{
    Q_OBJECT

public:
    // Runs that fail in a row before the worker is given up.
    static constexpr int FailuresAllowed = 3;

    // `toolFolder` holds the worker; it is also the worker's working folder.
    // `environment` ("NAME=value") is added to the worker's.
    explicit ToolWorker(const QString &toolFolder, const QStringList &environment = {},
                        QObject *parent = nullptr);

    // Starts the worker ahead of the first run, so that run finds it warm.
    void warmUp();
    bool isAvailable() const { return m_available; }
    bool isRunning() const { return m_busy; }
    // Runs the command; what G'MIC prints goes into `log`, framed as a run of
    // the command-line tool is. finished() follows exactly once, always
    // after this has returned.
    void run(const ToolCommand &command, CommandLog &log);
    // Ends the run in progress; finished() follows with Aborted. The log is
    // not touched after this returns.
    void abort();
    // How long a run may take before the worker counts as hung and is
    // ended; from the next run on.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // How long loading G'MIC may take before the worker counts as one that
    // cannot start.
    void setStartLimit(std::chrono::milliseconds limit) { m_startLimit = limit; }
    // The worker's process, 0 while none runs.
    qint64 processId() const { return m_process.processId(); }

Q_SIGNALS:
    void finished(const pipeline::WorkerOutcome &outcome);

private:
    void start();
    void send();
    void readReplies();
    bool takeReply(QByteArrayView line);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void end(const WorkerOutcome &outcome);
    void kill(const QString &reason);
    void giveUp(const QString &reason);

    QString m_program;
    platform::OwnedProcess m_process;
    QTimer m_deadline;   // of the run that has gone to the worker
    QTimer m_startTimer; // of loading G'MIC
    QTimer m_abortGrace;
    std::chrono::milliseconds m_timeLimit{60000};
    std::chrono::milliseconds m_startLimit{8000};
    CommandLog *m_log = nullptr;
    QStringList m_arguments;
    QByteArray m_replies; // what the worker wrote after its last whole line
    QString m_killReason;
    quint64 m_serial = 0;
    int m_failures = 0; // runs the worker failed in a row
    bool m_available = true;
    bool m_ready = false;         // the worker said it has loaded G'MIC
    bool m_busy = false;          // a run was asked for and has not finished
    bool m_sent = false;          // the running one has gone to the worker
    bool m_deferFinished = false; // inside run() or abort(): finished() waits
};

} // namespace pipeline

Q_DECLARE_METATYPE(pipeline::WorkerOutcome)
