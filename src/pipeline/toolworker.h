#pragma once

#include "capturedrun.h"
#include "toolcommand.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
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
// without paying for its start every time. One run at a time. A worker
// that died, or was ended for taking too long, is started again by the
// next run; one that cannot start at all (missing, or its library missing)
// is reported as unavailable and not tried again. The worker ends with
// this object, and with this process however it ends.
class ToolWorker : public QObject
{
    Q_OBJECT

public:
    // `toolFolder` holds the worker; it is also the worker's working folder.
    explicit ToolWorker(const QString &toolFolder, QObject *parent = nullptr);
    ~ToolWorker() override;

    // Starts the worker ahead of the first run, so that run finds it warm.
    void warmUp();
    bool isAvailable() const { return m_available; }
    bool isRunning() const { return m_busy; }
    // Runs the command; what G'MIC prints goes into `log`, framed as a run of
    // the command-line tool is. finished() follows exactly once.
    void run(const ToolCommand &command, CommandLog &log);
    // Ends the run in progress; finished() follows with Aborted. The log is
    // not touched after this returns.
    void abort();
    // How long a run may take before the worker counts as hung and is ended.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // The worker's process, 0 while none runs.
    qint64 processId() const { return m_process.processId(); }

Q_SIGNALS:
    void finished(const pipeline::WorkerOutcome &outcome);

private:
    void start();
    void send();
    void readReplies();
    void readMessages();
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void end(const WorkerOutcome &outcome);
    void kill(const QString &reason);

    QString m_program;
    QProcess m_process;
    QStringDecoder m_decoder;
    QTimer m_deadline;
    QTimer m_abortGrace;
    std::chrono::milliseconds m_timeLimit{60000};
    CommandLog *m_log = nullptr;
    QStringList m_arguments;
    QByteArray m_replies; // an unfinished line from the worker
    QString m_killReason;
    quint64 m_serial = 0;
    bool m_available = true;
    bool m_ready = false; // the worker said it has loaded G'MIC
    bool m_busy = false;  // a run was asked for and has not finished
    bool m_sent = false;  // the running one has gone to the worker
};

} // namespace pipeline

Q_DECLARE_METATYPE(pipeline::WorkerOutcome)
