#include "capturedrunner.h"

#include <QEventLoop>

#include <csignal>
#include <sys/prctl.h>

namespace pipeline {

void CommandLog::clear()
{
    m_text.clear();
    m_outputStart = -1;
    m_outputEnd = -1;
}

void CommandLog::addLine(const QString &line)
{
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
    m_text += text;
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
                end(status == QProcess::NormalExit && exitCode == 0);
            });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
}

CapturedRun::~CapturedRun()
{
    if (m_process.state() != QProcess::NotRunning) {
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
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill(); // finished() arrives through the process's signal
}

void CapturedRun::readOutput()
{
    m_log.addOutput(m_decoder.decode(m_process.readAll()));
}

void CapturedRun::end(bool succeeded)
{
    if (!m_running)
        return;
    readOutput();
    m_running = false;
    m_succeeded = succeeded;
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
    if (run.isRunning())
        loop.exec();
    return run.succeeded();
}

} // namespace pipeline
