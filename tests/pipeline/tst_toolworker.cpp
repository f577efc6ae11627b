#include "pipeline/batch.h"
#include "pipeline/capturedrun.h"
#include "pipeline/conversion.h"
#include "pipeline/toolworker.h"
#include "testfiles.h"
#include "waitedruns.h"
#include "worker/protocol.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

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

// The state letter of a process ("R" while it computes), empty once gone.
QByteArray processState(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 ? stat.mid(close + 2, 1) : QByteArray();
}

// The G'MIC workers this test has started and that still run, but those
// of other tests, which run as long as the test.
QList<qint64> workerChildren(const QList<qint64> &others = {})
{
    QList<qint64> found;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || !stat.contains("(gmic-worker)") || processGone(entry.toLongLong()))
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() &&
            !others.contains(entry.toLongLong()))
            found.append(entry.toLongLong());
    }
    return found;
}

// What a worker of this build says once it has loaded G'MIC, less its mark.
QByteArray readyLine()
{
    return QByteArray(worker::Ready) + ' ' + QByteArray::number(worker::ProtocolVersion) + ' ' +
           QByteArray::number(GMIC_VERSION);
}

// The shell's way of saying a worker's line.
QByteArray sayLine(const QByteArray &line)
{
    return "printf '\\036%s\\n' '" + line + "'\n";
}

// Where the text holds a control character other than a tab or a line
// break, as "at N: 0xNN"; empty when nowhere.
QString controlIn(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F))
            return QStringLiteral("at %1: 0x%2").arg(i).arg(int(c), 2, 16, QLatin1Char('0'));
    }
    return {};
}

// A PNG of `picture` whose colour profile is named `profileName`. The
// profile is no valid one, and the decoder warns about it, quoting its name
// as it stands.
QByteArray withProfileNamed(const QImage &picture, const QByteArray &profileName)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    // Long enough to be read as a profile: its size, then nothing.
    const QByteArray profile = QByteArray::fromHex("00000190") + QByteArray(396, '\0');
    // Stored, not compressed, so the chunk is as long as the decoder wants
    // before it looks at the profile; qCompress() puts the length in front.
    const QByteArray compressed = qCompress(profile, 0).mid(4);
    return withPngChunk(png, "iCCP", profileName + QByteArray(2, '\0') + compressed);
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
    QString m_sticker; // with transparent parts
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
        QVERIFY(photoLike(200, 150).save(m_photo));
        m_sticker = path(QStringLiteral("sticker.png"));
        QImage sticker = photoLike(160, 120).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < sticker.height(); ++y)
            for (int x = 0; x < sticker.width(); ++x)
                if ((x / 20 + y / 20) % 3 == 0)
                    sticker.setPixel(x, y, qRgba(0, 0, 0, (x * 7) % 256));
        QVERIFY(sticker.save(m_sticker));
        m_large = path(QStringLiteral("large.png"));
        QVERIFY(photoLike(4000, 3000).save(m_large, "png", 1));
    }

    void matchesTheCommandLineTool_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("format");
        for (const QString format : {"png", "jpg", "bmp", "webp", "tiff"}) {
            for (const int scale : {3, 60}) {
                QTest::addRow("Simple %d %s", scale, qPrintable(format))
                    << Effect::Simple << scale << format;
                QTest::addRow("Quadtree %d %s", scale, qPrintable(format))
                    << Effect::Quadtree << scale << format;
            }
        }
    }

    // A conversion stores the same file whether G'MIC ran in the worker or
    // as the command-line tool, one run after another in one worker, for a
    // picture with transparency and one without.
    void matchesTheCommandLineTool()
    {
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(QString, format);
        static ToolWorker worker(m_tools);
        Conversion inWorker;
        inWorker.setWorker(&worker);
        Conversion inTool;
        for (const QString &input : {m_photo, m_sticker}) {
            QByteArray stored[2];
            for (Conversion *conversion : {&inWorker, &inTool}) {
                const QString output = path(QStringLiteral("same.") + format);
                QFile::remove(output);
                QSignalSpy finished(conversion, &Conversion::finished);
                ConversionJob job{input, output, effect, scale, m_tools, m_dir.path(), {}};
                job.tag = QStringLiteral("-same");
                conversion->start(job);
                QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
                QVERIFY2(finished.first().first().value<ConversionResult>().stored,
                         qPrintable(conversion->log().text()));
                stored[conversion == &inTool] = readFile(output);
            }
            QVERIFY(inWorker.log().text().contains(QStringLiteral("completed successfully")));
            QVERIFY(!stored[0].isEmpty());
            QCOMPARE(QImage::fromData(stored[0]), QImage::fromData(stored[1]));
            QVERIFY2(stored[0] == stored[1], qPrintable(input));
        }
        QVERIFY(worker.isAvailable());
    }

    // The worker itself: every request is answered once, in order, and one
    // given up while it still waits is answered without running.
    void theWorkerAnswersEveryRequest()
    {
        QProcess worker;
        worker.setWorkingDirectory(m_tools);
        worker.start(m_tools + QStringLiteral("/gmic-worker"), QStringList());
        QVERIFY(worker.waitForReadyRead(ToolWait));
        QCOMPARE(worker.readLine(), worker::ReplyMark + readyLine() + '\n');
        const QString never = path(QStringLiteral("never run.png"));
        QByteArray requests;
        for (const auto &[id, command] :
             {std::pair{1, slowCommand(path(QStringLiteral("slow.png")))},
              std::pair{2, makeToolCommand(Effect::Simple, 5, m_photo, never)}}) {
            requests += "run " + QByteArray::number(id) + ' ' +
                        QByteArray::number(command.arguments.size()) + '\n';
            for (const QString &argument : command.arguments)
                requests += argument.toLocal8Bit() + '\n';
        }
        // The second is dropped while the first still runs; then the first ends.
        worker.write(requests + "abort 2\nabort 1\n");
        QByteArray replies; // G'MIC's messages left out
        while (replies.count('\n') < 2 && worker.waitForReadyRead(ToolWait)) {
            while (worker.canReadLine()) {
                const QByteArray line = worker.readLine();
                QCOMPARE(line.front(), worker::ReplyMark);
                if (!line.startsWith(worker::ReplyMark + QByteArray(worker::Message) + ' '))
                    replies += line.mid(1);
            }
        }
        QCOMPARE(replies, QByteArray("done 1 aborted\ndone 2 aborted\n"));
        QVERIFY(!QFile::exists(never));
        worker.closeWriteChannel();
        QVERIFY(worker.waitForFinished(ToolWait));
        QCOMPARE(worker.exitCode(), 0);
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

    void aPictureCannotSpeakForTheWorker_data()
    {
        QTest::addColumn<QByteArray>("profileName");
        // What the worker would answer to its first run.
        QTest::newRow("a success") << QByteArray("\x1e"
                                                 "done 1 ok ");
        QTest::newRow("a failure with terminal codes") << QByteArray("\x1e"
                                                                     "done 1 failed \x1b]0;T\x07 ");
    }

    // What G'MIC prints about a picture may quote its bytes (the decoder's
    // warning names the colour profile); in the worker they are no reply,
    // so the picture converts as in the command-line tool, and the log
    // shows them as text, in its place among the run's messages.
    void aPictureCannotSpeakForTheWorker()
    {
        QFETCH(QByteArray, profileName);
        const QString input = path(QStringLiteral("profile named.png"));
        QVERIFY(writeFile(input, withProfileNamed(photoLike(2000, 1500), profileName)));
        ToolWorker worker(m_tools); // its first run is the one the name speaks for
        Conversion inWorker;
        inWorker.setWorker(&worker);
        Conversion inTool;
        QImage stored[2];
        for (Conversion *conversion : {&inWorker, &inTool}) {
            const QString output = path(QStringLiteral("from profile named.png"));
            QFile::remove(output);
            QSignalSpy finished(conversion, &Conversion::finished);
            conversion->start({input, output, Effect::Simple, 5, m_tools, m_dir.path(), {}});
            QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
            const auto result = finished.first().first().value<ConversionResult>();
            QVERIFY2(result.stored, qPrintable(result.failure));
            QCOMPARE(result.failure, QString());
            const QString log = conversion->log().text();
            const QString control = controlIn(log);
            QVERIFY2(control.isEmpty(), qPrintable(control + u'\n' + log));
            // Where the decoder warned: "profile '\x1edone 1 ...'".
            const qsizetype quoted = log.indexOf(QStringLiteral("'\\x1edone 1 "));
            QVERIFY2(quoted > log.indexOf(QStringLiteral("Commencing")), qPrintable(log));
            QVERIFY(quoted < log.indexOf(QStringLiteral("Processing completed successfully.")));
            stored[conversion == &inTool] = QImage(output);
        }
        QVERIFY(!stored[0].isNull());
        QCOMPARE(stored[0], stored[1]);
        QVERIFY(worker.isAvailable());
    }

    void aFailureReadsAsText_data()
    {
        QTest::addColumn<bool>("inWorker");
        QTest::newRow("worker") << true;
        QTest::newRow("command-line tool") << false;
    }

    // G'MIC's message for a failure may hold any bytes (here its own
    // error, made of terminal codes): the reason and the log hold them as
    // text.
    void aFailureReadsAsText()
    {
        QFETCH(bool, inWorker);
        const ToolCommand command{
            {QStringLiteral("error"), QStringLiteral("{`[27,93,48,59,84,7]`}bad")}, {}};
        CommandLog log;
        QString reason;
        if (inWorker) {
            ToolWorker worker(m_tools);
            const WorkerOutcome outcome = runIn(worker, command, log);
            QCOMPARE(outcome.kind, WorkerOutcome::Kind::Failed);
            reason = outcome.message;
        } else {
            CapturedRun run(log);
            QSignalSpy finished(&run, &CapturedRun::finished);
            run.start(toolProgram(m_tools), command, m_tools);
            QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
            QVERIFY(!run.succeeded());
            reason = run.failureReason();
        }
        QVERIFY2(reason.endsWith(QStringLiteral("0;T\\x07bad")), qPrintable(reason));
        QVERIFY2(controlIn(reason).isEmpty(), qPrintable(reason));
        QVERIFY2(controlIn(log.text()).isEmpty(), qPrintable(log.text()));
        QVERIFY(log.text().contains(reason));
    }

    void abortEndsTheRunAndTheWorkerGoesOn_data()
    {
        QTest::addColumn<bool>("loaded"); // before the run was asked for
        QTest::newRow("while loading") << false;
        QTest::newRow("once loaded") << true;
    }

    // Given up while G'MIC loads, or right after the request, the run is
    // answered without the worker being killed: the same worker serves the
    // next.
    void abortEndsTheRunAndTheWorkerGoesOn()
    {
        QFETCH(bool, loaded);
        ToolWorker worker(m_tools);
        if (loaded)
            servesOn(worker, QStringLiteral("before-abort.png"));
        QSignalSpy finished(&worker, &ToolWorker::finished);
        CommandLog log;
        worker.run(slowCommand(path(QStringLiteral("aborted.png"))), log);
        const qint64 pid = worker.processId();
        worker.abort();
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        QCOMPARE(finished.first().first().value<WorkerOutcome>().kind,
                 WorkerOutcome::Kind::Aborted);
        servesOn(worker, QStringLiteral("after-abort.png"));
        QCOMPARE(worker.processId(), pid);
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
        QCOMPARE(outcome.message, QStringLiteral("the tool stopped (signal 9, SIGKILL)"));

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
        QVERIFY2(outcome.message.startsWith(QStringLiteral("the tool did not answer")),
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
        QTest::newRow("crashes while loading") << QByteArray("ulimit -c 0\nkill -SEGV $$\n");
        QTest::newRow("killed while loading") << QByteArray("kill -KILL $$\n");
        QTest::newRow("ends well while loading") << QByteArray("exit 0\n");
        QTest::newRow("never ready") << QByteArray("exec sleep 600\n");
        QTest::newRow("another protocol")
            << sayLine("ready 1 " GMIC_VERSION_TEXT) + "exec cat >/dev/null\n";
        QTest::newRow("another G'MIC") << sayLine("ready 2 1") + "exec cat >/dev/null\n";
        QTest::newRow("no mark") << "echo '" + readyLine() + "'\nexec cat >/dev/null\n";
        QTest::newRow("endless first line") << QByteArray("yes | tr -d '\\n'\n");
    }

    // The conversion falls back to the command-line tool, the worker is
    // not tried again, and even an answer known at once comes after run()
    // has returned.
    void aWorkerThatCannotStart()
    {
        QFETCH(QByteArray, script);
        const QString folder = toolFolder(
            QStringLiteral("fallback-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'), script);
        ToolWorker worker(folder);
        worker.setStartLimit(std::chrono::milliseconds(1500));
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
        QSignalSpy answered(&worker, &ToolWorker::finished);
        CommandLog log;
        worker.run(makeToolCommand(Effect::Simple, 5, m_photo, path("x.png")), log);
        QCOMPARE(answered.size(), 0);
        QVERIFY(answered.wait(ToolWait) || !answered.isEmpty());
        QCOMPARE(answered.first().first().value<WorkerOutcome>().kind,
                 WorkerOutcome::Kind::Unavailable);
        QTRY_COMPARE(worker.processId(), 0);
    }

    void aWorkerThatFailsItsRuns_data()
    {
        QTest::addColumn<QByteArray>("script"); // after the worker has said it is ready
        QTest::addColumn<QString>("reason");
        QTest::newRow("silent") << QByteArray("exec cat >/dev/null\n")
                                << "the tool did not answer within 0.5 s";
        QTest::newRow("crashes") << QByteArray("ulimit -c 0\nread line\nkill -SEGV $$\n")
                                 << "the tool stopped (signal 11, SIGSEGV)";
        QTest::newRow("no line breaks") << QByteArray("read line\nyes | tr -d '\\n'\n")
                                        << "the tool's worker sent a reply no worker sends";
    }

    // Each failed run says why and the next starts a new worker; after a
    // few in a row the command-line tool serves instead. A worker writing
    // without end takes no memory of this program's.
    void aWorkerThatFailsItsRuns()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        const QString folder = toolFolder(
            QStringLiteral("failing-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'),
            sayLine(readyLine()) + script);
        ToolWorker worker(folder);
        worker.setTimeLimit(std::chrono::milliseconds(500));
        const qint64 memoryBefore = peakMemory();
        qint64 lastPid = 0;
        for (int i = 0; i < ToolWorker::FailuresAllowed; ++i) {
            QVERIFY(worker.isAvailable());
            CommandLog log;
            QSignalSpy finished(&worker, &ToolWorker::finished);
            worker.run(makeToolCommand(Effect::Simple, 5, m_photo, path("failing.png")), log);
            QVERIFY(worker.processId() != lastPid);
            lastPid = worker.processId();
            QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
            const auto outcome = finished.first().first().value<WorkerOutcome>();
            QCOMPARE(outcome.kind, WorkerOutcome::Kind::Failed);
            QCOMPARE(outcome.message, reason);
            QVERIFY2(log.text().endsWith(reason + QStringLiteral("\nProcessing failed.\n") +
                                         QString(34, u'*') + QStringLiteral("\n\n")),
                     qPrintable(log.text()));
        }
        QVERIFY(!worker.isAvailable());
        QVERIFY(peakMemory() - memoryBefore < 64 * 1024 * 1024);
        Conversion conversion;
        conversion.setWorker(&worker);
        QSignalSpy converted(&conversion, &Conversion::finished);
        conversion.start(
            {m_photo, path("failing.png"), Effect::Simple, 5, folder, m_dir.path(), {}});
        QVERIFY(converted.wait(ToolWait) || !converted.isEmpty());
        QVERIFY2(converted.first().first().value<ConversionResult>().stored,
                 qPrintable(conversion.log().text()));
    }

    // A batch runs on its own warm workers and leaves none behind.
    void aBatchRunsOnWorkers()
    {
        const QString out = path(QStringLiteral("on workers"));
        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        QStringList inputs{m_photo, m_sticker, m_photo};
        qsizetype workers = 0;
        const QList<qint64> others = workerChildren();
        connect(&batch, &Batch::imageStarted, this, [&workers, &others] {
            workers = std::max(workers, workerChildren(others).size());
        });
        batch.setParallel(2);
        batch.start(m_tools, m_dir.path(), [&inputs, &out]() -> std::optional<BatchImage> {
            if (inputs.isEmpty())
                return std::nullopt;
            return BatchImage{.input = platform::FileName(inputs.takeFirst()),
                              .destination = out,
                              .format = "PNG"};
        });
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        QCOMPARE(workers, qsizetype(std::min(2, QThread::idealThreadCount())));
        QCOMPARE(finished.first().at(0).toInt(), 3);
        QVERIFY(batch.log().text().contains(QStringLiteral("Processing completed successfully.")));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(workerChildren(others).isEmpty(), ToolWait);
    }

    // Stopped while G'MIC computes: no file but whole ones, and every
    // worker has answered or gone.
    void aStoppedBatchLeavesNoBusyWorker()
    {
        const QString out = path(QStringLiteral("stopped"));
        Batch batch;
        batch.setParallel(2);
        QSignalSpy finished(&batch, &Batch::finished);
        const QList<qint64> others = workerChildren();
        int left = 4;
        batch.start(m_tools, m_dir.path(), [&left, &out, this]() -> std::optional<BatchImage> {
            if (left-- <= 0)
                return std::nullopt;
            return BatchImage{.input = platform::FileName(m_large),
                              .destination = out,
                              .format = "PNG",
                              .effect = Effect::Quadtree,
                              .scale = 100};
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            [&others] {
                const QList<qint64> workers = workerChildren(others);
                return std::any_of(workers.begin(), workers.end(),
                                   [](qint64 pid) { return processState(pid) == "R"; });
            }(),
            ToolWait);
        batch.stop();
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        QCOMPARE(finished.first().at(2).toBool(), true);
        for (const QString &file : QDir(out).entryList(QDir::Files))
            QVERIFY2(isWholePng(QDir(out).filePath(file)), qPrintable(file));
        QTRY_VERIFY_WITH_TIMEOUT(workerChildren(others).isEmpty(), ToolWait);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kelpixel*")}), QStringList());
    }

    // A worker killed in the middle of a picture fails that picture with
    // the signal; a new one takes the next.
    void aKilledWorkerFailsOnlyItsPicture()
    {
        const QString out = path(QStringLiteral("killed batch"));
        Batch batch;
        batch.setParallel(1);
        QSignalSpy finished(&batch, &Batch::finished);
        QList<ConversionResult> results(3);
        connect(&batch, &Batch::imageFinished, this,
                [&results](int index, const ConversionResult &result) { results[index] = result; });
        QList<BatchImage> images;
        for (const QString &input : {m_photo, m_large, m_photo})
            images.append({.input = platform::FileName(input),
                           .destination = out,
                           .format = "PNG",
                           .effect = input == m_large ? Effect::Quadtree : Effect::Simple,
                           .scale = 100});
        QSignalSpy started(&batch, &Batch::imageStarted);
        const QList<qint64> others = workerChildren();
        batch.start(m_tools, m_dir.path(), [&images]() -> std::optional<BatchImage> {
            if (images.isEmpty())
                return std::nullopt;
            return images.takeFirst();
        });
        QTRY_VERIFY_WITH_TIMEOUT(started.size() == 2, ToolWait);
        qint64 busy = 0;
        const auto computing = [&busy, &others] {
            const QList<qint64> workers = workerChildren(others);
            busy = workers.value(0);
            return workers.size() == 1 && processState(busy) == "R";
        };
        QTRY_VERIFY_WITH_TIMEOUT(computing(), ToolWait);
        QCOMPARE(::kill(pid_t(busy), SIGKILL), 0);
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        QCOMPARE(finished.first().at(0).toInt(), 2);
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QVERIFY(results[0].stored);
        QCOMPARE(results[1].failure, QStringLiteral("the tool stopped (signal 9, SIGKILL)"));
        QVERIFY(results[2].stored);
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
