#pragma once

#include "commandlog.h"
#include "toolcommand.h"

#include "platform/ownedprocess.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

namespace pipeline {

// Why a run failed when a signal ended the tool or the worker running it:
// "the tool stopped (signal 6, SIGABRT)".
QString toolStoppedText(int signal);

// One run of the tool beside the event loop. The log gets the opening line
// at start(), the output as it arrives and the closing lines when the run
// ends; finished() follows exactly once per start(), also when the program
// could not be started or the run was stopped.
class CapturedRun : public QObject
{
    Q_OBJECT

public:
    explicit CapturedRun(CommandLog &log, QObject *parent = nullptr);

    // Starts `program` with the command's arguments in `workingFolder`,
    // with no standard input and a merged output channel. The tool also
    // ends when this process dies.
    void start(const QString &program, const ToolCommand &command, const QString &workingFolder,
               const QStringList &extraEnvironment = {});
    // Ends the tool at once; finished() follows.
    void stop();
    bool isRunning() const { return m_running; }

    // The run ended on its own with exit status 0.
    bool succeeded() const { return m_succeeded; }
    // Why it did not, as a user reads it: that a signal ended the tool
    // (which the log says too), else the tool's last line of output.
    QString failureReason() const;

Q_SIGNALS:
    void finished();

private:
    void readOutput();
    void end(bool succeeded, int signal = 0);

    CommandLog &m_log;
    platform::OwnedProcess m_process; // nothing outlives its owner
    QStringDecoder m_decoder;
    int m_signal = 0; // that ended the tool, unless stop() did
    bool m_running = false;
    bool m_succeeded = false;
    bool m_stopping = false;
};

} // namespace pipeline
