#include "pipeline/capturedrun.h"
#include "pipeline/conversion.h"
#include "pipeline/toolworker.h"
#include "testfiles.h"
#include "waitedruns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace pipeline;

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// Whether the process is gone for good (a zombie waiting for its reaper
// counts as gone).
bool processGone(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

} // namespace

// The warm worker against the command-line tool it stands in for, and a
// worker that dies, hangs, is missing or cannot load G'MIC.
class TestToolWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tools;
    QString m_photo;
    QString m_large;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A folder holding the real tool and, when given, a worker.
    QString toolFolder(const QString &name, const QByteArray &workerScript = {})
    {
        const QString folder = path(name);
        if (!QDir().mkpath(folder))
            qFatal("cannot make %s", qPrintable(folder));
        QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(folder));
        if (!workerScript.isEmpty()) {
            const QString worker = folder + QStringLiteral("/gmic-worker");
            writeFile(worker, "#!/bin/sh\n" + workerScript);
            QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return folder;
    }

    // Runs one command in the worker and waits for its end.
    static WorkerOutcome runIn(ToolWorker &worker, const ToolCommand &command, CommandLog &log)
    {
        QSignalSpy finished(&worker, &ToolWorker::finished);
        worker.run(command, log);
        if (!finished.wait(ToolWait) && finished.isEmpty())
            return {WorkerOutcome::Kind::Failed, QStringLiteral("no answer")};
        return finished.first().first().value<WorkerOutcome>();
    }

    // The worker serves the next run as if nothing had happened.
    void servesOn(ToolWorker &worker, const QString &name)
    {
        CommandLog log;
        const QString output = path(name);
        QCOMPARE(runIn(worker, makeToolCommand(Effect::Simple, 5, m_photo, output), log).kind,
                 WorkerOutcome::Kind::Succeeded);
        QVERIFY(isWholePng(output));
    }

    // Long enough to be caught in the middle.
    ToolCommand slowCommand(const QString &output) const
    {
        return makeToolCommand(Effect::Quadtree, 100, m_large, output);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<WorkerOutcome>();
        m_tools = toolFolder(QStringLiteral("tools"));
        QVERIFY(QFile::link(QStringLiteral(WORKER_EXECUTABLE),
                            m_tools + QStringLiteral("/gmic-worker")));
        m_photo = path(QStringLiteral("photo.png"));
        QVERIFY(photoLike(600, 450).save(m_photo));
        m_large = path(QStringLiteral("large.png"));
        QVERIFY(photoLike(4000, 3000).save(m_large, "png", 1));
    }

    void matchesTheCommandLineTool_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        for (const int scale : {1, 5, 50, 100}) {
            QTest::addRow("Simple %d", scale) << Effect::Simple << scale;
            QTest::addRow("Quadtree %d", scale) << Effect::Quadtree << scale;
        }
    }

    // The same input and arguments give the same pixels, one run after
    // another in one worker.
    void matchesTheCommandLineTool()
    {
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        static ToolWorker worker(m_tools);
        const QString fromWorker = path(QStringLiteral("worker.png"));
        const QString fromTool = path(QStringLiteral("tool.png"));
        QFile::remove(fromWorker);
        QFile::remove(fromTool);

        CommandLog log;
        const WorkerOutcome outcome =
            runIn(worker, makeToolCommand(effect, scale, m_photo, fromWorker), log);
        QVERIFY2(outcome.kind == WorkerOutcome::Kind::Succeeded, qPrintable(log.text()));
        QVERIFY2(runCaptured(toolProgram(m_tools),
                             makeToolCommand(effect, scale, m_photo, fromTool), m_tools, log),
                 qPrintable(log.text()));
        const QImage expected(fromTool);
        QVERIFY(!expected.isNull());
        QCOMPARE(QImage(fromWorker), expected);
    }

    void aFailureSaysWhy()
    {
        ToolWorker worker(m_tools);
        CommandLog log;
        const WorkerOutcome outcome = runIn(
            worker,
            makeToolCommand(Effect::Simple, 5, path(QStringLiteral("none.png")), path("x.png")),
            log);
        QCOMPARE(outcome.kind, WorkerOutcome::Kind::Failed);
        QVERIFY2(outcome.message.contains(QStringLiteral("none.png")), qPrintable(outcome.message));
        QVERIFY(log.text().contains(outcome.message));
        // The worker goes on serving.
        servesOn(worker, QStringLiteral("after-failure.png"));
    }

    void abortEndsTheRunAndTheWorkerGoesOn()
    {
        ToolWorker worker(m_tools);
        QSignalSpy finished(&worker, &ToolWorker::finished);
        CommandLog log;
        worker.run(slowCommand(path(QStringLiteral("aborted.png"))), log);
        worker.abort();
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        QCOMPARE(finished.first().first().value<WorkerOutcome>().kind,
                 WorkerOutcome::Kind::Aborted);
        servesOn(worker, QStringLiteral("after-abort.png"));
    }

    void aKilledWorkerIsStartedAgain()
    {
        ToolWorker worker(m_tools);
        servesOn(worker, QStringLiteral("warm.png")); // loaded and serving
        CommandLog log;
        QSignalSpy finished(&worker, &ToolWorker::finished);
        worker.run(slowCommand(path(QStringLiteral("killed.png"))), log);
        const qint64 pid = worker.processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        const auto outcome = finished.first().first().value<WorkerOutcome>();
        QCOMPARE(outcome.kind, WorkerOutcome::Kind::Failed);
        QCOMPARE(outcome.message, QStringLiteral("the preview worker stopped (signal 9)"));

        servesOn(worker, QStringLiteral("after-kill.png"));
        QVERIFY(worker.processId() != pid);
    }

    void aHungWorkerIsEnded()
    {
        ToolWorker worker(m_tools);
        CommandLog log;
        worker.setTimeLimit(std::chrono::milliseconds(1));
        const WorkerOutcome outcome = runIn(worker, slowCommand(path("hung.png")), log);
        QCOMPARE(outcome.kind, WorkerOutcome::Kind::Failed);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("the preview worker did not answer")),
                 qPrintable(outcome.message));
        worker.setTimeLimit(std::chrono::milliseconds(ToolWait));
        servesOn(worker, QStringLiteral("after-hang.png"));
    }

    void aWorkerThatCannotStart_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no worker at all
        QTest::newRow("missing") << QByteArray();
        // What the loader does when the G'MIC library is not there.
        QTest::newRow("library missing")
            << QByteArray("echo 'error while loading shared libraries: libgmic.so.1' >&2\n"
                          "exit 127\n");
    }

    // The conversion falls back to the command-line tool, and the worker is
    // not tried again.
    void aWorkerThatCannotStart()
    {
        QFETCH(QByteArray, script);
        const QString folder = toolFolder(
            QStringLiteral("fallback-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'), script);
        ToolWorker worker(folder);
        Conversion conversion;
        conversion.setWorker(&worker);
        for (int i = 0; i < 2; ++i) {
            QSignalSpy finished(&conversion, &Conversion::finished);
            const QString output = path(QStringLiteral("fallback-%1.png").arg(i));
            QFile::remove(output);
            conversion.start({m_photo, output, Effect::Simple, 5, folder, m_dir.path(), {}});
            QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
            QVERIFY2(finished.first().first().value<ConversionResult>().stored,
                     qPrintable(conversion.log().text()));
            QVERIFY(!worker.isAvailable());
            QVERIFY(isWholePng(output));
        }
    }

    void theWorkerEndsWithTheProgram()
    {
        QProcess host;
        host.start(QStringLiteral(WORKER_HOST), {m_tools});
        QVERIFY(host.waitForReadyRead(ToolWait));
        const qint64 worker = host.readLine().trimmed().toLongLong();
        QVERIFY(worker > 0);
        QVERIFY(!processGone(worker));
        QCOMPARE(::kill(pid_t(host.processId()), SIGKILL), 0);
        QVERIFY(host.waitForFinished(ToolWait));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(worker), ToolWait);
    }
};

QTEST_GUILESS_MAIN(TestToolWorker)
#include "tst_toolworker.moc"
