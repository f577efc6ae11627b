#include "toolworker.h"

#include "workerreply.h"

#include "worker/protocol.h"

#include <algorithm>

namespace pipeline {

namespace {

// Asked to stop, G'MIC checks its flag between steps; one that does not
// answer in this time is ended instead.
constexpr std::chrono::milliseconds AbortGrace{1000};

QString exitReason(int exitCode, QProcess::ExitStatus status)
{
    // After a crash the code is the signal's number.
    if (status == QProcess::CrashExit)
        return toolStoppedText(exitCode);
    //: Why a picture failed: G'MIC's worker process ended; %1 is its exit status.
    return ToolWorker::tr("the tool's worker ended (status %1)").arg(exitCode);
}

QString wrongReply()
{
    //: Why a picture failed: G'MIC's worker wrote what it never should.
    return ToolWorker::tr("the tool's worker sent a reply no worker sends");
}

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(double(time.count()) / 1000.0);
}

} // namespace

ToolWorker::ToolWorker(const QString &toolFolder, const QStringList &environment, QObject *parent)
    : QObject(parent), m_program(toolFolder + u'/' + QLatin1String(worker::ProgramName))
{
    m_process.setProgram(m_program);
    m_process.setWorkingDirectory(toolFolder);
    // The worker sends everything on standard output, G'MIC's messages
    // framed as its own lines; only the loader speaks on standard error,
    // before there is a run to tell of.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // G'MIC's OpenMP threads spin while they wait for work by default; beside
    // a running batch, or anything else busy, spinning threads take the
    // cores from the ones with work, and a preview of a fraction of a second
    // takes half a minute. Waiting asleep costs a few microseconds instead.
    QProcessEnvironment systemEnvironment = QProcessEnvironment::systemEnvironment();
    if (!systemEnvironment.contains(QStringLiteral("OMP_WAIT_POLICY")))
        systemEnvironment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    for (const QString &entry : environment) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals > 0)
            systemEnvironment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    m_process.setProcessEnvironment(systemEnvironment);
    m_deadline.setSingleShot(true);
    m_startTimer.setSingleShot(true);
    m_abortGrace.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        //: Why a picture failed: G'MIC's worker hung; %1 is a number of seconds.
        kill(tr("the tool did not answer within %1 s").arg(seconds(m_timeLimit)));
    });
    connect(&m_startTimer, &QTimer::timeout, this, [this] {
        //: Why the command-line tool is used: %1 is a number of seconds.
        giveUp(tr("the tool's worker did not start within %1 s").arg(seconds(m_startLimit)));
    });
    connect(&m_abortGrace, &QTimer::timeout, this, [this] { kill(QString()); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ToolWorker::readReplies);
    connect(&m_process, &QProcess::finished, this, &ToolWorker::processEnded);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            giveUp(m_process.errorString());
    });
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
    m_startTimer.start(m_startLimit);
    m_process.start();
}

void ToolWorker::run(const ToolCommand &command, CommandLog &log)
{
    Q_ASSERT(!m_busy);
    m_deferFinished = true;
    m_busy = true;
    m_sent = false;
    m_log = &log;
    m_arguments = command.arguments;
    ++m_serial;
    if (!m_available)
        end({.kind = WorkerOutcome::Kind::Unavailable});
    else if (m_process.state() == QProcess::NotRunning)
        start();
    send();
    m_deferFinished = false;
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
        m_log->openRun();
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
    m_log = nullptr;
    if (!m_sent) {
        // Still loading: the request has not gone out, and need not.
        m_deferFinished = true;
        end({.kind = WorkerOutcome::Kind::Aborted});
        m_deferFinished = false;
        return;
    }
    // The worker answers "aborted" whether the run was under way or still
    // waiting; only one that does not answer in time is ended.
    m_process.write(QByteArray(worker::Abort) + ' ' + QByteArray::number(m_serial) + '\n');
    if (!m_abortGrace.isActive())
        m_abortGrace.start(AbortGrace);
}

void ToolWorker::readReplies()
{
    // Read in pieces no longer than a line may be, and look for the end of
    // a line only in what is new: a worker that writes without line breaks
    // is ended once it passes that length, before it can fill the memory.
    while (m_process.bytesAvailable() > 0 && m_process.state() != QProcess::NotRunning) {
        const qsizetype scanned = m_replies.size();
        m_replies += m_process.read(worker::MaximumLine + 1 - m_replies.size());
        qsizetype from = 0;
        qsizetype newline = m_replies.indexOf('\n', scanned);
        while (newline >= 0) {
            const QByteArrayView line(m_replies.constData() + from, newline - from);
            from = newline + 1;
            if (!takeReply(line))
                return;
            newline = m_replies.indexOf('\n', from);
        }
        m_replies.remove(0, from);
        if (m_replies.size() > worker::MaximumLine)
            return m_ready ? kill(wrongReply()) : giveUp(wrongReply());
    }
}

// Takes one line from the worker; false when the worker is being ended.
bool ToolWorker::takeReply(QByteArrayView line)
{
    const WorkerReply reply = readWorkerReply(line);
    if (reply.kind == WorkerReply::Kind::Unmarked) {
        // Only the worker's own code writes here, and never so.
        m_ready ? kill(wrongReply()) : giveUp(wrongReply());
        return false;
    }
    if (reply.kind == WorkerReply::Kind::Message) {
        if (m_log != nullptr && m_sent)
            m_log->addOutput(QString::fromLocal8Bit(reply.words) + u'\n');
        return true;
    }
    if (!m_ready) {
        // "ready <protocol> <gmic>": a worker of another build would not
        // give the command-line tool's results.
        if (reply.kind != WorkerReply::Kind::Ready || reply.protocol != worker::ProtocolVersion ||
            reply.gmicVersion != TESSALOOM_GMIC_VERSION) {
            //: Why the command-line tool is used: %1 is what the worker said first.
            giveUp(tr("the tool's worker is of another version (%1)")
                       .arg(printableText(QString::fromLocal8Bit(
                           reply.words.first(std::min<qsizetype>(reply.words.size(), 80))))));
            return false;
        }
        m_startTimer.stop();
        m_ready = true;
        send();
        return true;
    }
    if (reply.kind != WorkerReply::Kind::Done || !m_busy || !m_sent || reply.id != m_serial)
        return true; // a run given up already
    m_failures = 0;  // the worker answered: G'MIC's own errors are the picture's
    if (m_log == nullptr || reply.outcome == worker::Aborted) {
        end({.kind = WorkerOutcome::Kind::Aborted});
    } else if (reply.outcome == worker::Ok) {
        end({.kind = WorkerOutcome::Kind::Succeeded});
    } else {
        m_log->addOutput(reply.message + u'\n');
        end({.kind = WorkerOutcome::Kind::Failed, .message = reply.message});
    }
    return true;
}

void ToolWorker::processEnded(int exitCode, QProcess::ExitStatus status)
{
    m_startTimer.stop();
    const bool wasReady = std::exchange(m_ready, false);
    if (!wasReady) {
        // Whatever ends a worker before it has loaded G'MIC (the loader's
        // status when the library is missing, a crash while loading) will
        // end the next one too.
        if (m_available)
            giveUp(m_killReason.isEmpty() ? exitReason(exitCode, status) : m_killReason);
        return;
    }
    if (!m_busy)
        return;
    if (m_log == nullptr)
        return end({.kind = WorkerOutcome::Kind::Aborted});
    const QString reason = m_killReason.isEmpty() ? exitReason(exitCode, status) : m_killReason;
    if (++m_failures >= FailuresAllowed)
        m_available = false;
    if (m_sent)
        m_log->addOutput(reason + u'\n');
    else
        m_log->addLine(reason);
    end({.kind = WorkerOutcome::Kind::Failed, .message = reason});
}

void ToolWorker::kill(const QString &reason)
{
    //: Why a run ended: it was given up.
    m_killReason = reason.isEmpty() ? tr("aborted") : reason;
    m_process.kill(); // processEnded() reports the run
}

void ToolWorker::giveUp(const QString &reason)
{
    if (!m_available)
        return;
    m_available = false;
    m_ready = false;
    m_startTimer.stop();
    if (m_process.state() != QProcess::NotRunning) {
        m_killReason = reason;
        m_process.kill();
    }
    if (m_busy)
        end({.kind = WorkerOutcome::Kind::Unavailable, .message = reason});
}

void ToolWorker::end(const WorkerOutcome &outcome)
{
    m_deadline.stop();
    m_abortGrace.stop();
    m_busy = false;
    if (m_log != nullptr && m_sent) {
        m_log->closeRun(outcome.kind == WorkerOutcome::Kind::Succeeded);
    }
    m_log = nullptr;
    if (m_deferFinished) {
        // The caller is still in the call that led here.
        QMetaObject::invokeMethod(
            this, [this, outcome] { Q_EMIT finished(outcome); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT finished(outcome);
}

} // namespace pipeline
