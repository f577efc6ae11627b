#include "capturedrun.h"

#include <QCoreApplication>

#include <csignal>
#include <cstring>

namespace pipeline {

QString toolStoppedText(int signal)
{
    const char *name = ::sigabbrev_np(signal);
    //: Why a picture failed: G'MIC was ended by a signal; %1 is its number, SIG%2 its name.
    return name ? QCoreApplication::translate("pipeline::CapturedRun",
                                              "the tool stopped (signal %1, SIG%2)")
                      .arg(signal)
                      .arg(QString::fromLatin1(name))
                //: Why a picture failed: G'MIC was ended by signal number %1.
                : QCoreApplication::translate("pipeline::CapturedRun",
                                              "the tool stopped (signal %1)")
                      .arg(signal);
}

CapturedRun::CapturedRun(CommandLog &log, QObject *parent)
    : QObject(parent), m_log(log), m_decoder(QStringDecoder::System)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice()); // nothing to wait for
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CapturedRun::readOutput);
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // After a crash the code is the signal's number.
                const bool crashed = status == QProcess::CrashExit;
                end(!crashed && exitCode == 0, crashed && !m_stopping ? exitCode : 0);
            });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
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
    m_log.openRun();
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
    readOutput();
    m_running = false;
    m_succeeded = succeeded;
    m_signal = signal;
    if (signal != 0)
        m_log.addLine(toolStoppedText(signal));
    m_log.closeRun(succeeded);
    Q_EMIT finished();
}

} // namespace pipeline
