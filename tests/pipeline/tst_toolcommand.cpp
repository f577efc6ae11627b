/*
 * Pins down the text and arguments of the tool's command lines, and what a run leaves in its
 * CommandLog. The command lines are compared as built, without running anything. For the logs,
 * small shell scripts take the tool's place: standIn gives a folder, toolProgram the program in
 * it, and runCaptured fills the log that the test then compares. The escape code cases skip the
 * process and feed addOutput directly, which lets them choose where one read ends and the next
 * begins.
 */
#include "pipeline/capturedrun.h"
#include "pipeline/commandlog.h"
#include "pipeline/toolcommand.h"
#include "toolfixture.h"
#include "waitedruns.h"

#include <QTest>

using namespace pipeline;

// The tool's command lines, its runs and their log.
class TestToolCommand : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpTool()); }

    void commandLines_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("m");
        // The two arrays pair up by index. The second value climbs by about 41.35 for each step of
        // scale, from -39 at 0 to 4096 at 100; halfway, at 50, the straight line gives 2028.5 and
        // 2028 is expected.
        const int scales[] = {0, 1, 2, 5, 10, 25, 50, 75, 99, 100};
        const int ms[] = {-39, 2, 43, 167, 374, 994, 2028, 3062, 4054, 4096};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("S=%d", scales[i]) << scales[i] << ms[i];
    }

    void commandLines()
    {
        QFETCH(int, scale);
        QFETCH(int, m);
        QCOMPARE(quadtreeM(scale), m);

        const QString in = QStringLiteral("/home/u/my photo.png");
        const QString out = QStringLiteral("/tmp/t/kelpixel.png");
        const ToolCommand simple = makeToolCommand(Effect::Simple, scale, in, out);
        QCOMPARE(
            simple.commandLine,
            QStringLiteral("gmic \"/home/u/my photo.png\" pixelize %1 -o \"/tmp/t/kelpixel.png\"")
                .arg(scale));
        // The quotes belong to the readable command line only. Here the path with a space is one
        // plain element, as a program started without a shell receives it.
        QCOMPARE(simple.arguments,
                 QStringList({in, "pixelize", QString::number(scale), "-o", out}));

        const ToolCommand quadtree = makeToolCommand(Effect::Quadtree, scale, in, out);
        // Scale 50 gives 0,2028,0.5,0,3,1.5,1,1,"0",nan,nan. The quotes around the 0 are part of
        // the argument itself, so they stay in the argument list as well.
        const QString argument = QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan").arg(m);
        QCOMPARE(quadtree.commandLine,
                 QStringLiteral(
                     "gmic \"/home/u/my photo.png\" fx_quadtree %1 -o \"/tmp/t/kelpixel.png\"")
                     .arg(argument));
        QCOMPARE(quadtree.arguments, QStringList({in, "fx_quadtree", argument, "-o", out}));
    }

    void logOfStandIns_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("output");  // what the log holds between its fixed lines
        QTest::addColumn<QString>("closing"); // "" when the output ends its own line
        QTest::addColumn<QString>("ending");  // the frame's last line but its stars

        const QString completed = QStringLiteral("Processing completed successfully.\n");
        const QString failed = QStringLiteral("Processing failed.\n");
        QTest::newRow("prints nothing") << QByteArray("exit 3\n") << ""
                                        << "" << failed;
        // The last piece goes to stderr without a newline, so the log has to add one before its
        // closing line; that is the "\n" in the closing column.
        QTest::newRow("both channels in order")
            << QByteArray("echo one; echo two >&2; echo three; printf 'no newline' >&2\n")
            << "one\ntwo\nthree\nno newline"
            << "\n"
            << completed;
        // The octal escapes 303 and 274 are the two UTF-8 bytes of ü, which keeps the script
        // itself pure ASCII.
        QTest::newRow("non-ASCII") << QByteArray("printf 'gr\\303\\274n\\n'\n") << "grün\n"
                                   << "" << completed;
        // $$ is the shell's own process number, so the script kills itself after printing. What it
        // printed before must still be in the log.
        QTest::newRow("killed") << QByteArray("echo going\nkill -KILL $$\n") << "going\n"
                                << "the tool stopped (signal 9, SIGKILL)\n"
                                << failed;
    }

    void logOfStandIns()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, output);
        QFETCH(QString, closing);
        QFETCH(QString, ending);
        const QString folder = standIn(QString::fromLatin1(QTest::currentDataTag()), script);
        CommandLog log;
        // A line already in the log shows that the run appends to it and does not start afresh.
        log.addLine(QStringLiteral("the command"));
        runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"), folder,
                    log);
        // A run that failed never reads as a success.
        QCOMPARE(log.text(), "the command\nCommencing processing...\n" + output + closing + ending +
                                 Stars + "\n\n");
    }

    void aLongOutputArrivesWhole()
    {
        // Far more than a pipe holds: the runner must drain while waiting.
        const QString folder =
            standIn(QStringLiteral("chatty"), "i=0; while [ $i -lt 3000 ]; do "
                                              "echo \"line $i of a long and chatty tool run\"; "
                                              "i=$((i+1)); done\n");
        CommandLog log;
        runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"), folder,
                    log);
        QString expected = QStringLiteral("Commencing processing...\n");
        for (int i = 0; i < 3000; ++i)
            expected += QStringLiteral("line %1 of a long and chatty tool run\n").arg(i);
        // Guards the premise of the test: 64 KiB is the usual capacity of a Linux pipe, and the
        // 3000 lines come to roughly 119,000 characters. Shorter text could fit in the pipe and
        // pass without any draining.
        QVERIFY(expected.size() > 64 * 1024);
        expected += QStringLiteral("Processing completed successfully.\n") + Stars + "\n\n";
        QCOMPARE(log.text(), expected);
    }

    // The tool colours its messages even into a pipe; the log and every
    // reason read without the codes, also when a read cuts one in two.
    void terminalCodesAreTakenOut_data()
    {
        QTest::addColumn<QStringList>("pieces"); // as the reads bring them
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{"plain [text]\n"} << "plain [text]\n";
        QTest::newRow("colours") << QStringList{"\x1b[0;31;59m\x1b[1m*** Error ***\x1b[0;0;0m\n"}
                                 << "*** Error ***\n";
        // The first code is split within its numbers, the second right after the escape, and the
        // third has an empty read in between, so an unfinished code must be remembered across
        // reads, even empty ones.
        QTest::newRow("cut inside a code")
            << QStringList{"a\x1b[0;3", "1mb\x1b", "[0mc\x1b", "", "[m"} << "abc";
        // An escape followed by a letter is a whole code of two characters: the c goes, the y
        // stays.
        QTest::newRow("short form") << QStringList{"x\x1b", "cy"} << "xy";
        // An escape that starts no code is dropped alone, so the newline after it survives; one at
        // the very end does not show either.
        QTest::newRow("stray escape") << QStringList{"a\x1b\nb\x1b"} << "a\nb";
    }

    void terminalCodesAreTakenOut()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, text);
        CommandLog log;
        for (const QString &piece : pieces)
            log.addOutput(piece);
        QCOMPARE(log.text(), text);
    }

    // The script turns 3145728 zero bytes into x and folds them into lines of 1023. That leaves 3
    // over without a newline, so the bare echo ends that line before the last one is printed.
    void theLogKeepsTheLastMegabyteOfOutput()
    {
        // 3 MB of output, then a last line.
        const QString folder = standIn(
            QStringLiteral("talkative"),
            "head -c 3145728 /dev/zero | tr '\\0' 'x' | fold -w 1023\necho\necho the last line\n");
        CommandLog log;
        log.addLine(QStringLiteral("the command"));
        QVERIFY(runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"),
                            folder, log));
        const QString frameStart = QStringLiteral("the command\nCommencing processing...\n");
        const QString frameEnd =
            "the last line\nProcessing completed successfully.\n" + Stars + QStringLiteral("\n\n");
        QVERIFY(log.text().startsWith(frameStart));
        QVERIFY(log.text().endsWith(frameEnd));
        // The 14 characters are "the last line" and its newline: they sit in frameEnd but are tool
        // output, so they count towards the limit. The frame's own lines do not, which is why both
        // survive the trimming. Adding 0 hands QCOMPARE a temporary value instead of a reference
        // to the constant.
        QCOMPARE(log.text().size() - frameStart.size() - (frameEnd.size() - 14),
                 CommandLog::MaximumOutput + 0);
        // The closing lines that the log adds after the run are not taken for the tool's last
        // words.
        QCOMPARE(log.lastOutputLine(), QStringLiteral("the last line"));
    }
};

QTEST_GUILESS_MAIN(TestToolCommand)
#include "tst_toolcommand.moc"
