/*
 * Runs an external program beside the event loop and turns its raw output into readable text in a
 * log. Bytes from the process pass through one decoder, lose their terminal codes and land in the
 * log, which remembers where the output lies between the frame lines. A normal exit, a crash, a
 * stop and a failed start all lead to end(), which drains the last output and records the result
 * before it emits finished(). A log takes one run between calls of clear(), since output added
 * after a closing line fails its assertion.
 */
#include "capturedrunner.h"

#include <QEventLoop>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>

namespace pipeline {

namespace {

constexpr char16_t Escape = u'\x1b';

// Where the terminal code starting at `at` ends: after "ESC [", its
// parameters and its final character; after ESC and one character for the
// short forms. -1 when the text ends first.
qsizetype codeEnd(const QString &text, qsizetype at)
{
    if (at + 1 >= text.size())
        return -1;
    if (text[at + 1].unicode() < 0x20)
        return at + 1; // a stray ESC; the line break or tab after it stays
    if (text[at + 1] != u'[')
        return at + 2;
    // For ESC "[31m" at index 0, "3" and "1" are passed over and "m" at index 4 ends the code, so
    // 5 is returned.
    for (qsizetype i = at + 2; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c > 0x3F) // past parameters and intermediates: the final character
            return i + 1;
    }
    return -1;
}

} // namespace

QString withoutTerminalCodes(const QString &text, QString &pending)
{
    QString input = pending + text;
    pending.clear();
    qsizetype escape = input.indexOf(Escape);
    if (escape < 0)
        return input;
    QString clean;
    clean.reserve(input.size());
    qsizetype from = 0;
    while (escape >= 0) {
        clean += QStringView(input).mid(from, escape - from);
        const qsizetype end = codeEnd(input, escape);
        if (end < 0) {
            // The unfinished code is kept from its ESC on, so the next call sees it whole: "ESC
            // [3" now and "1mred" later give just "red".
            pending = input.mid(escape);
            return clean;
        }
        from = end;
        escape = input.indexOf(Escape, from);
    }
    clean += QStringView(input).mid(from);
    return clean;
}

QString toolStoppedText(int signal)
{
    // The name comes without its SIG prefix, and is null for a number the C library does not know.
    const char *name = ::sigabbrev_np(signal);
    return name ? QStringLiteral("the tool stopped (signal %1, SIG%2)")
                      .arg(signal)
                      .arg(QString::fromLatin1(name))
                : QStringLiteral("the tool stopped (signal %1)").arg(signal);
}

void CommandLog::clear()
{
    m_text.clear();
    m_outputStart = -1;
    m_outputEnd = -1;
    m_pendingCode.clear();
}

void CommandLog::addLine(const QString &line)
{
    // The first frame line after output fixes where the output ends, before the line break below
    // is added, so lastOutputLine() never takes a closing line for the tool's own.
    if (m_outputStart >= 0 && m_outputEnd < 0)
        m_outputEnd = m_text.size();
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
        m_text += QLatin1Char('\n');
    m_text += line;
    m_text += QLatin1Char('\n');
}

void CommandLog::addOutput(const QString &text)
{
    Q_ASSERT(m_outputEnd < 0);
    if (m_outputStart < 0)
        m_outputStart = m_text.size();
    m_text += withoutTerminalCodes(text, m_pendingCode);
    // Only the oldest output is cut: with the output starting at 30 and 5 characters too many,
    // positions 30 to 34 go. The opening lines stay, and m_outputStart remains right.
    const qsizetype excess = m_text.size() - m_outputStart - MaximumOutput;
    if (excess > 0)
        m_text.remove(m_outputStart, excess);
}

QString CommandLog::lastOutputLine() const
{
    if (m_outputStart < 0)
        return {};
    const qsizetype end = m_outputEnd < 0 ? m_text.size() : m_outputEnd;
    const QStringView output = QStringView(m_text).mid(m_outputStart, end - m_outputStart);
    const auto lines = output.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed().toString();
    }
    return {};
}

CapturedRun::CapturedRun(CommandLog &log, QObject *parent)
    : QObject(parent), m_log(log), m_decoder(QStringDecoder::System)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice()); // nothing to wait for
    // A tool left running for nobody when this process is killed outright
    // would go on eating the machine.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CapturedRun::readOutput);
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // After a crash the code is the signal's number.
                const bool crashed = status == QProcess::CrashExit;
                end(!crashed && exitCode == 0, crashed && !m_stopping ? exitCode : 0);
            });
    // QProcess sends no finished() for a program that did not start, so the run ends here. A crash
    // is left to the handler above, which has the signal's number.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
}

CapturedRun::~CapturedRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Disconnected before the kill, so that the wait below cannot call end() on an object
        // being destroyed.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void CapturedRun::start(const QString &program, const ToolCommand &command,
                        const QString &workingFolder, const QStringList &extraEnvironment)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_succeeded = false;
    m_stopping = false;
    m_signal = 0;
    // One decoder for the whole run, so a character split across two reads
    // still comes out whole.
    m_decoder = QStringDecoder(QStringDecoder::System);
    m_log.addLine(QStringLiteral("Commencing processing..."));
    m_process.setProgram(program);
    m_process.setArguments(command.arguments);
    m_process.setWorkingDirectory(workingFolder);
    if (!extraEnvironment.isEmpty())
        m_process.setEnvironment(QProcess::systemEnvironment() + extraEnvironment);
    m_process.start(QIODevice::ReadOnly);
}

void CapturedRun::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Set before the kill, so that the finished handler does not report our own signal as the
        // tool's failure.
        m_stopping = true;
        m_process.kill(); // finished() arrives through the process's signal
    }
}

QString CapturedRun::failureReason() const
{
    if (m_succeeded)
        return {};
    return m_signal != 0 ? toolStoppedText(m_signal) : m_log.lastOutputLine();
}

void CapturedRun::readOutput()
{
    m_log.addOutput(m_decoder.decode(m_process.readAll()));
}

void CapturedRun::end(bool succeeded, int signal)
{
    if (!m_running)
        return;
    // Drained before any closing line is added, as the log takes no output after one.
    readOutput();
    m_running = false;
    m_succeeded = succeeded;
    m_signal = signal;
    if (signal != 0)
        m_log.addLine(toolStoppedText(signal));
    m_log.addLine(QStringLiteral("Processing completed successfully."));
    m_log.addLine(QString(34, QLatin1Char('*')));
    m_log.addLine(QString());
    Q_EMIT finished();
}

bool runCaptured(const QString &program, const ToolCommand &command, const QString &workingFolder,
                 CommandLog &log)
{
    CapturedRun run(log);
    QEventLoop loop;
    QObject::connect(&run, &CapturedRun::finished, &loop, &QEventLoop::quit);
    run.start(program, command, workingFolder);
    // A start that fails at once may already have emitted finished(); a quit() before exec() is
    // lost, and the loop would then wait for ever.
    if (run.isRunning())
        loop.exec();
    return run.succeeded();
}

} // namespace pipeline
