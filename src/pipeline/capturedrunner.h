#pragma once

#include "toolcommand.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

namespace pipeline {

// The text the tool printed without the terminal's control sequences, with
// which it colours its messages even into a pipe. A sequence cut off at the
// end of `text` waits in `pending` for the rest.
QString withoutTerminalCodes(const QString &text, QString &pending);

// "the tool stopped (signal 6, SIGABRT)".
QString toolStoppedText(int signal);

// The record of one tool run, as the hidden log shows it: the frame of
// lines around the tool's output, which is kept up to its last
// MaximumOutput characters so a tool that prints without end cannot fill
// the memory. Lines end in "\n"; output is added as it came, less its
// terminal codes.
class CommandLog
{
public:
    static constexpr qsizetype MaximumOutput = 1024 * 1024;

    void clear();
    // Adds a line of the frame, starting a new one first when the text
    // does not end in one.
    void addLine(const QString &line);
    // Adds what the tool printed.
    void addOutput(const QString &text);
    const QString &text() const { return m_text; }
    // The last line the tool printed that holds more than blanks.
    QString lastOutputLine() const;

private:
    QString m_text;
    qsizetype m_outputStart = -1; // where the tool's output begins in m_text
    qsizetype m_outputEnd = -1;   // and where the closing lines begin
    QString m_pendingCode;        // a terminal code cut off between two reads
};

// One run of the tool beside the event loop. The log gets the opening line
// at start(), the output as it arrives and the closing lines when the run
// ends; finished() follows exactly once per start(), also when the program
// could not be started or the run was stopped.
class CapturedRun : public QObject
{
    Q_OBJECT

public:
    explicit CapturedRun(CommandLog &log, QObject *parent = nullptr);
    // Ends a running tool: nothing outlives its owner.
    ~CapturedRun() override;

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
    QProcess m_process;
    QStringDecoder m_decoder;
    int m_signal = 0; // that ended the tool, unless stop() did
    bool m_running = false;
    bool m_succeeded = false;
    bool m_stopping = false;
};

// Runs the tool as CapturedRun does and waits for it in a local event loop.
// Returns whether it ended normally with status 0.
bool runCaptured(const QString &program, const ToolCommand &command, const QString &workingFolder,
                 CommandLog &log);

} // namespace pipeline
