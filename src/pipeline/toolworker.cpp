#include "toolworker.h"

#include "worker/protocol.h"

#include <csignal>
#include <sys/prctl.h>

namespace pipeline {

namespace {

// Asked to stop, G'MIC checks its flag between steps; one that does not
// answer in this time is ended instead.
constexpr std::chrono::milliseconds AbortGrace{1000};

QString exitReason(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        return ToolWorker::tr("the preview worker stopped");
    //: %1 is the worker process's exit status.
    return ToolWorker::tr("the preview worker ended (status %1)").arg(exitCode);
}

} // namespace

ToolWorker::ToolWorker(const QString &toolFolder, QObject *parent)
    : QObject(parent), m_program(toolFolder + u'/' + QLatin1String(worker::ProgramName)),
      m_decoder(QStringDecoder::System)
{
    m_process.setProgram(m_program);
    m_process.setWorkingDirectory(toolFolder);
    // G'MIC's OpenMP threads spin while they wait for work by default; beside
    // a running batch, or anything else busy, spinning threads take the
    // cores from the ones with work, and a preview of a fraction of a second
    // takes half a minute. Waiting asleep costs a few microseconds instead.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("OMP_WAIT_POLICY")))
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    m_process.setProcessEnvironment(environment);
    // A worker left running for nobody would hold its memory for good.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_deadline.setSingleShot(true);
    m_abortGrace.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        //: %1 is a number of seconds.
        kill(tr("the preview worker did not answer within %1 s").arg(m_timeLimit.count() / 1000.0));
    });
    connect(&m_abortGrace, &QTimer::timeout, this, [this] { kill(QString()); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ToolWorker::readReplies);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ToolWorker::readMessages);
    connect(&m_process, &QProcess::finished, this, &ToolWorker::processEnded);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_available = false;
        if (m_busy)
            end({.kind = WorkerOutcome::Kind::Unavailable, .message = m_process.errorString()});
    });
}

ToolWorker::~ToolWorker()
{
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void ToolWorker::warmUp()
{
    if (m_available && m_process.state() == QProcess::NotRunning)
        start();
}

void ToolWorker::start()
{
    m_ready = false;
    m_replies.clear();
    m_killReason.clear();
    m_process.start();
}

void ToolWorker::run(const ToolCommand &command, CommandLog &log)
{
    Q_ASSERT(!m_busy);
    m_busy = true;
    m_sent = false;
    m_log = &log;
    m_arguments = command.arguments;
    ++m_serial;
    m_decoder = QStringDecoder(QStringDecoder::System);
    m_deadline.start(m_timeLimit);
    if (!m_available)
        return end({.kind = WorkerOutcome::Kind::Unavailable});
    if (m_process.state() == QProcess::NotRunning)
        start();
    send();
}

void ToolWorker::send()
{
    if (!m_busy || m_sent || !m_ready)
        return;
    m_sent = true;
    // Loading G'MIC on a busy machine is not the run's time.
    m_deadline.start(m_timeLimit);
    // The log tells of the run from here on: a worker that turns out not to
    // start leaves it to the command-line tool.
    if (m_log != nullptr)
        m_log->addLine(QStringLiteral("Commencing processing..."));
    QByteArray request = QByteArray(worker::Run) + ' ' + QByteArray::number(m_serial) + ' ' +
                         QByteArray::number(m_arguments.size()) + '\n';
    for (const QString &argument : m_arguments)
        request += argument.toLocal8Bit() + '\n';
    m_process.write(request);
}

void ToolWorker::abort()
{
    if (!m_busy)
        return;
    readMessages();
    m_log = nullptr;
    if (!m_sent) {
        // Still loading: the request has not gone out, and need not.
        m_busy = false;
        m_deadline.stop();
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished({.kind = WorkerOutcome::Kind::Aborted}); },
            Qt::QueuedConnection);
        return;
    }
    m_process.write(QByteArray(worker::Abort) + ' ' + QByteArray::number(m_serial) + '\n');
    if (!m_abortGrace.isActive())
        m_abortGrace.start(AbortGrace);
}

void ToolWorker::readReplies()
{
    m_replies += m_process.readAllStandardOutput();
    qsizetype newline;
    while ((newline = m_replies.indexOf('\n')) >= 0) {
        const QByteArray line = m_replies.left(newline);
        m_replies.remove(0, newline + 1);
        if (line == worker::Ready) {
            m_ready = true;
            send();
            continue;
        }
        // "done <id> <outcome> [message]"
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3 || words[0] != worker::Done || !m_busy || !m_sent ||
            words[1].toULongLong() != m_serial)
            continue; // a run given up already
        const QByteArray &outcome = words[2];
        if (m_log == nullptr || outcome == worker::Aborted) {
            end({.kind = WorkerOutcome::Kind::Aborted});
        } else if (outcome == worker::Ok) {
            end({.kind = WorkerOutcome::Kind::Succeeded});
        } else {
            const qsizetype start = words[0].size() + words[1].size() + words[2].size() + 3;
            const QString message = QString::fromLocal8Bit(line.mid(start)).trimmed();
            m_log->addOutput(message + u'\n');
            end({.kind = WorkerOutcome::Kind::Failed, .message = message});
        }
    }
}

void ToolWorker::readMessages()
{
    const QByteArray bytes = m_process.readAllStandardError();
    if (m_log != nullptr && m_sent && !bytes.isEmpty())
        m_log->addOutput(m_decoder.decode(bytes));
}

void ToolWorker::processEnded(int exitCode, QProcess::ExitStatus status)
{
    readMessages();
    const bool everReady = m_ready;
    m_ready = false;
    if (!everReady && m_killReason.isEmpty() && status == QProcess::NormalExit) {
        // It gave up before loading G'MIC (the loader's status when the
        // library is missing): it will not get further next time either.
        m_available = false;
        if (m_busy)
            end({.kind = WorkerOutcome::Kind::Unavailable,
                 .message = exitReason(exitCode, status)});
        return;
    }
    if (!m_busy)
        return;
    if (m_log == nullptr)
        return end({.kind = WorkerOutcome::Kind::Aborted});
    QString reason = m_killReason;
    if (reason.isEmpty()) {
        reason = exitReason(exitCode, status);
        // QProcess does not tell which signal; the status does.
        if (status == QProcess::CrashExit)
            reason = tr("the preview worker stopped (signal %1)").arg(exitCode);
    }
    if (m_sent)
        m_log->addOutput(reason + u'\n');
    else
        m_log->addLine(reason);
    end({.kind = WorkerOutcome::Kind::Failed, .message = reason});
}

void ToolWorker::kill(const QString &reason)
{
    //: Why a preview run ended: it was given up.
    m_killReason = reason.isEmpty() ? tr("aborted") : reason;
    m_process.kill(); // processEnded() reports the run
}

void ToolWorker::end(const WorkerOutcome &outcome)
{
    m_deadline.stop();
    m_abortGrace.stop();
    m_busy = false;
    if (m_log != nullptr && m_sent) {
        readMessages();
        m_log->addLine(QStringLiteral("Processing completed successfully."));
        m_log->addLine(QString(34, QLatin1Char('*')));
        m_log->addLine(QString());
    }
    m_log = nullptr;
    Q_EMIT finished(outcome);
}

} // namespace pipeline
