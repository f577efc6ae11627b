/*
 * Sends single pictures through the conversion and checks the stored file, the reported reason,
 * the log and what is left behind. Some tests use the real tool; others put a small shell script
 * in its place to force an outcome such as half a file, a crash or silence. The tool writes to a
 * private file in the temporary folder first, and only a complete result of a successful run
 * reaches the output name. The fixture's folders are shared by the whole class, so tests use names
 * of their own or clear up what an earlier row left.
 */
#include "pipeline/conversion.h"
#include "pipeline/outputfiles.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "waitedruns.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pipeline;

namespace {

// The number of colour components of a baseline or progressive JPEG.
int jpegComponents(const QByteArray &jpeg)
{
    // Starts behind the two bytes that open a JPEG and walks from segment to segment. The bound
    // keeps byte i + 9, the furthest one read, inside the data.
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        // Each segment has to begin with 0xFF; anything else means the walk has lost its place,
        // and -1 can never match an expected count.
        if (uchar(jpeg[i]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[i + 1]);
        // The length is stored high byte first. The casts matter because char may be signed, and a
        // byte above 127 would otherwise spoil the sum.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // These markers open a frame header: two bytes of marker, two of length, one of precision,
        // two each of height and width, then the number of components at offset 9.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return uchar(jpeg[i + 9]);
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16 is
        // therefore followed by one at 2 + 2 + 16 = 20.
        i += 2 + length;
    }
    return -1;
}

} // namespace

// One picture through the tool: what counts as a result, the reasons of
// a failure, names the tool must take literally, and what is left behind.
class TestConversion : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the tests, so a missing tool shows as one failure
    // rather than many.
    void initTestCase() { QVERIFY(setUpTool()); }

    void aMissingToolFolderLogsOnlyTheFrame()
    {
        ConversionJob missing = job(m_input, path(QStringLiteral("never.png")));
        missing.toolFolder = path(QStringLiteral("no such folder"));
        CommandLog log;
        QVERIFY(!convertImage(missing, log));
        // Builds the expected command for the private file in the temporary folder, not for the
        // job's output, because that is the file the tool is told to write.
        const ToolCommand command = makeToolCommand(Effect::Simple, 5, m_input,
                                                    m_tempFolder + QStringLiteral("/kelpixel.png"));
        // Compares the whole log, so an additional line, such as a system error about the missing
        // folder, would fail the test.
        QCOMPARE(log.text(), command.commandLine +
                                 "\nCommencing processing...\n"
                                 "Processing failed.\n" +
                                 Stars + "\n\n");
        QVERIFY(!QFile::exists(missing.output));
    }

    void aRunCountsOnlyWhenWholeAndSuccessful_data()
    {
        QTest::addColumn<QByteArray>("format"); // what the job asks for: "png", or "ppm"
        QTest::addColumn<QByteArray>("writes"); // "half" or "whole" a file, or "none"
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("failure");
        for (const QByteArray format : {"png", "ppm"}) {
            // Starts a row with its format and returns it, so the calls below can stream the
            // remaining columns. The format in the tag keeps the tags apart, which matters because
            // they also name the scripts' folders.
            const auto row = [&format](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", format.constData(), name) << format;
            };
            // With a failing status the reason is the last thing the tool printed, and even a
            // whole file is refused.
            row("half a file, status 1") << QByteArray("half") << 1 << false << "giving up";
            row("a whole file, status 1") << QByteArray("whole") << 1 << false << "giving up";
            // Status 0 with an unusable file gives "no result", although the script prints "giving
            // up" here as well.
            row("half a file, status 0") << QByteArray("half") << 0 << false << "no result";
            row("nothing, status 0") << QByteArray("none") << 0 << false << "no result";
            row("a whole file, status 0") << QByteArray("whole") << 0 << true << "";
        }
        // A PPM whose header counts more pixels than follow, by one byte.
        const QByteArray ppm = "P6\n2 2\n255\n" + QByteArray(11, '\x7f');
        // Two by two pixels of three bytes each need 12 bytes after the header, and only 11
        // follow.
        QTest::newRow("ppm, one byte short, status 0")
            << QByteArray("ppm") << ppm << 0 << false << "no result";
        QTest::newRow("ppm, one byte over, status 0")
            << QByteArray("ppm") << ppm + "\0\0" << 0 << false << "no result";
        // The added character brings the 11 bytes to the 12 that the header promises, so this file
        // counts as whole.
        QTest::newRow("ppm, whole by hand, status 0")
            << QByteArray("ppm") << ppm + '\0' << 0 << true << "";
    }

    void aRunCountsOnlyWhenWholeAndSuccessful()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, writes);
        QFETCH(int, status);
        QFETCH(bool, stored);
        QFETCH(QString, failure);
        QByteArray whole = readFile(m_input);
        if (format == "ppm") {
            QBuffer buffer(&whole);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(QImage(m_input).save(&buffer, "ppm"));
        }
        const QString sample = path(QStringLiteral("sample"));
        // Rows that name neither "half" nor "whole" put their own bytes into the sample, which is
        // how the PPMs made by hand get there.
        QVERIFY(writeFile(sample, writes == "half"    ? whole.left(whole.size() / 2)
                                  : writes == "whole" ? whole
                                                      : writes));
        // The colon is the shell's command that does nothing, so the script stays valid when no
        // file is to be written.
        const QByteArray copy =
            writes == "none" ? QByteArray(":") : "cp '" + QFile::encodeName(sample) + "' \"$out\"";
        ConversionJob stand =
            job(m_input, path(QStringLiteral("out/result.") + QString::fromLatin1(format)));
        QDir().mkpath(path(QStringLiteral("out")));
        // Rows of one format share this output name, so a file stored earlier would make the name
        // taken and mislead the check for existence.
        QFile::remove(stand.output); // of an earlier row
        // A for loop without a list walks through the script's arguments, so $out ends up holding
        // the last one, the file the tool is asked to write.
        stand.toolFolder = standIn(QString::fromLatin1(QTest::currentDataTag()),
                                   "for out; do :; done\n" + copy + "\necho giving up\nexit " +
                                       QByteArray::number(status) + "\n");
        CommandLog log;
        ConversionResult result;
        // Stored, failure and the file's existence must agree: an empty reason goes only with a
        // stored result.
        QCOMPARE(convertImage(stand, log, &result), stored);
        QCOMPARE(result.failure, failure);
        QCOMPARE(QFile::exists(stand.output), stored);
        // The frame tells how the tool ended, whatever became of its file.
        const QString ending = status == 0 ? QStringLiteral("Processing completed successfully.\n")
                                           : QStringLiteral("Processing failed.\n");
        QVERIFY(log.text().endsWith("giving up\n" + ending + Stars + "\n\n"));
        // Half files and refused files have to leave the temporary folder too, not just results
        // that were moved out of it.
        QCOMPARE(QDir(m_tempFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A failed run's reason reads plainly: what ended it, never the raw
    // output of a crash, never terminal codes.
    void failureReasons_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        // The script prints a typical crash message and then ends itself with SIGABRT. The reason
        // has to name the signal and not repeat that message; the ulimit keeps a core file from
        // being written.
        QTest::newRow("aborted") << QByteArray("ulimit -c 0\n"
                                               "echo \"terminate called after throwing an "
                                               "instance of 'Magick::ErrorCoder'\"\n"
                                               "kill -ABRT $$\n")
                                 << "the tool stopped (signal 6, SIGABRT)";
        // SIGKILL cannot be caught, so the reason can come only from how the process ended, not
        // from its output.
        QTest::newRow("killed") << QByteArray("echo going\nkill -KILL $$\n")
                                << "the tool stopped (signal 9, SIGKILL)";
        // printf turns \033 into the escape character. The sequences for colour and bold must
        // vanish, while the words around them stay exactly as they were.
        QTest::newRow("coloured")
            << QByteArray("printf '[gmic]-0./ \\033[0;31;59m\\033[1m*** Error *** Unknown "
                          "command\\033[0;0;0m\\n'\nexit 1\n")
            << "[gmic]-0./ *** Error *** Unknown command";
    }

    void failureReasons()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ConversionJob stand = job(m_input, path(QStringLiteral("reasons/") + tag + ".png"));
        stand.toolFolder = standIn(QStringLiteral("reasons-") + tag, script);
        CommandLog log;
        ConversionResult result;
        QVERIFY(!convertImage(stand, log, &result));
        QCOMPARE(result.failure, reason);
        // 0x1b is the escape character that begins every such sequence, so its absence shows that
        // the log is cleaned as well as the reason.
        QVERIFY(!log.text().contains(QChar(0x1b)));
        // The log says it too, before its closing lines.
        QVERIFY2(log.text().endsWith(reason + "\nProcessing failed.\n" + Stars + "\n\n"),
                 qPrintable(log.text()));
    }

    void aStaleResultIsNeverTakenForANewOne()
    {
        const QString stale = m_tempFolder + QStringLiteral("/kelpixel.png");
        // Lies exactly where the tool would write. The scripted tool succeeds without writing
        // anything, so unless the old file is removed before the run it would be stored as the new
        // result.
        QVERIFY(writeFile(stale, "stale result"));
        ConversionJob silent = job(m_input, path(QStringLiteral("silent.png")));
        silent.toolFolder = standIn(QStringLiteral("silent"), "exit 0\n");
        CommandLog log;
        QVERIFY(!convertImage(silent, log));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(silent.output));
    }

    void realTool_data()
    {
        // The rows cross both effects with small and large scales and with the three kinds of
        // output; the first bytes of the stored file show that its content fits its extension.
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("signature"); // empty: the tool makes nothing

        // The tool refuses a zero pixel size; the program reports nothing.
        QTest::newRow("Simple 0") << Effect::Simple << 0 << ".png" << QByteArray();
        QTest::newRow("Simple 5 png") << Effect::Simple << 5 << ".png" << QByteArray("\x89PNG");
        QTest::newRow("Simple 100 jpg")
            << Effect::Simple << 100 << ".jpg" << QByteArray("\xFF\xD8\xFF");
        // The capital extension must still select the BMP format.
        QTest::newRow("Simple 5 bmp") << Effect::Simple << 5 << ".BMP" << QByteArray("BM");
        QTest::newRow("Quadtree 1 png") << Effect::Quadtree << 1 << ".png" << QByteArray("\x89PNG");
        QTest::newRow("Quadtree 5 jpeg")
            << Effect::Quadtree << 5 << ".jpeg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("Quadtree 100 bmp") << Effect::Quadtree << 100 << ".bmp" << QByteArray("BM");
    }

    void realTool()
    {
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(QString, extension);
        QFETCH(QByteArray, signature);

        // The row's tag is part of the name, so no row finds its output name taken by another.
        const QString output = path(QStringLiteral("real-") +
                                    QString::fromLatin1(QTest::currentDataTag()) + extension);
        CommandLog log;
        const bool stored = convertImage(job(m_input, output, effect, scale), log);
        QVERIFY(log.text().contains(QStringLiteral("Commencing processing...\n")));
        QVERIFY(!QFile::exists(m_tempFolder + QStringLiteral("/kelpixel.png")));
        // An empty signature marks the row in which the tool refuses the scale: nothing may be
        // stored, and there is no file to look at further.
        if (signature.isEmpty()) {
            QVERIFY(!stored);
            QVERIFY(!QFile::exists(output));
            return;
        }
        QVERIFY2(stored, qPrintable(log.text()));
        const QByteArray bytes = readFile(output);
        QVERIFY(bytes.startsWith(signature));
        // Only the JPEG rows have a signature starting with 0xFF, and the helper can read nothing
        // else.
        if (signature.startsWith('\xFF'))
            QCOMPARE(jpegComponents(bytes), 3); // RGB, never CMYK

        const QImage result(output);
        const QImage original(m_input);
        QCOMPARE(result.size(), original.size());
        QVERIFY(result.convertToFormat(QImage::Format_RGB32) != original);
    }

    void aPngIsTheToolsFileByteForByte()
    {
        const QString output = path(QStringLiteral("exact.png"));
        CommandLog log;
        // A PNG is taken over as the tool wrote it. Loading and saving it again would most likely
        // change its bytes, though not its pixels.
        QVERIFY(convertImage(job(m_input, output, Effect::Simple, 7), log));
        const QString reference = path(QStringLiteral("reference.png"));
        QProcess direct;
        direct.setStandardOutputFile(QProcess::nullDevice());
        direct.setStandardErrorFile(QProcess::nullDevice());
        // The same input, effect and scale as the job above, given to the tool directly, with no
        // program in between.
        direct.start(QStringLiteral(GMIC_EXECUTABLE), {m_input, "pixelize", "7", "-o", reference});
        // -1 waits without a time limit, so a slow machine does not fail the test.
        QVERIFY(direct.waitForFinished(-1));
        QCOMPARE(readFile(output), readFile(reference));
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my holiday photo.png";
        QTest::newRow("double quote") << "say \"cheese\".png";
        // Were the name ever read by a shell, touch would create a file called "planted", which is
        // what the test looks for afterwards.
        QTest::newRow("command substitution") << "$(touch planted).png";
        QTest::newRow("backticks") << "`touch planted`.png";
        QTest::newRow("semicolon") << "a;touch planted;.png";
        QTest::newRow("leading dash") << "-o.png";
        // Braces, dollar signs and commas have a meaning in the tool's own command language, apart
        // from any shell, so these names have to be shielded from the tool as well.
        QTest::newRow("braces") << "{1+1}.png";
        QTest::newRow("variable") << "$HOME ${x} @{0}.png";
        QTest::newRow("commas") << "a,b,,c.png";
        QTest::newRow("non-ASCII") << "Ünïcødé 写真.png";
        QTest::newRow("capital extension") << "LOUD.PNG";
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        const QString folder = path(QStringLiteral("hostile"));
        QDir().mkpath(folder);
        const QString input = folder + u'/' + name;
        QVERIFY(QFile::copy(m_input, input));
        // The output carries the awkward name too, so both ends of the conversion are tried in
        // each row.
        const QString output = folder + QStringLiteral("/out ") + name + QStringLiteral(".png");

        CommandLog log;
        QVERIFY2(convertImage(job(input, output), log), qPrintable(log.text()));
        // 97 x 61 is the size of the fixture's input picture, of which this input is a copy.
        QCOMPARE(QImage(output).size(), QSize(97, 61));
        QVERIFY(readFile(input) == readFile(m_input)); // the input is untouched
        // Nothing but the tool ran: no planted file anywhere it could land.
        for (const QString &where : {folder, m_toolFolder, m_tempFolder, QDir::currentPath()})
            QVERIFY(!QFile::exists(where + QStringLiteral("/planted")));
        // Folders are listed as well as files, so a directory made from a misread name would also
        // be found.
        QCOMPARE(
            QDir(m_tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // A name taken after the batch chose it (by a file, a folder or a
    // dangling link) sends the result to the next free name, or, when taken
    // names are skipped, nowhere.
    void aNameTakenMeanwhileIsNeverReplaced_data()
    {
        QTest::addColumn<QString>("occupant");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("skips");
        QTest::newRow("file, png") << "file"
                                   << ".png" << false;
        QTest::newRow("folder, png") << "folder"
                                     << ".png" << false;
        // The link's target does not exist, so a plain test for existence calls the name free, and
        // writing through the link would create the target.
        QTest::newRow("dangling link, jpg") << "dangling"
                                            << ".jpg" << false;
        // The tool's PNG moved, and a JPEG written.
        QTest::newRow("file, png, skipped") << "file"
                                            << ".png" << true;
        QTest::newRow("dangling link, jpg, skipped") << "dangling"
                                                     << ".jpg" << true;
    }

    void aNameTakenMeanwhileIsNeverReplaced()
    {
        QFETCH(QString, occupant);
        QFETCH(QString, extension);
        QFETCH(bool, skips);
        // A folder of its own for each row, so that the complete listing further down holds only
        // what this row made.
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("taken") + extension);
        if (occupant == QStringLiteral("file"))
            QVERIFY(writeFile(output, "the user's own file"));
        else if (occupant == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(output));
        else
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), output));
        CommandLog log;
        ConversionResult result;
        ConversionJob taken = job(m_input, output);
        // The same occupied name leads to "taken (2)" with AddNumber and to no file at all with
        // Skip.
        taken.takenNames = skips ? TakenNames::Skip : TakenNames::AddNumber;
        const bool stored = convertImage(taken, log, &result);
        if (skips) {
            QVERIFY(!stored);
            // A skipped picture is marked as such besides having a reason, so callers can tell it
            // from a real failure.
            QVERIFY(result.skipped);
            QCOMPARE(result.failure, "skipped: the destination already holds taken" + extension);
            // QDir::System is needed for the row with the dangling link, because Qt leaves broken
            // links out of a listing without it.
            QCOMPARE(QDir(dir.path())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                    QDir::System),
                     QStringList{"taken" + extension});
        } else {
            QVERIFY2(stored, qPrintable(log.text()));
            // The caller learns the real name from storedAs; the job's output still names the
            // place that was taken.
            QCOMPARE(result.storedAs, dir.filePath(QStringLiteral("taken (2)") + extension));
            QCOMPARE(QImage(result.storedAs).size(), QSize(97, 61));
        }
        if (occupant == QStringLiteral("file"))
            QCOMPARE(readFile(output), QByteArray("the user's own file"));
        // This file would exist only if something had been written through the dangling link.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));
        // Holds for skipped results too: the tool's file is deleted even though it was never
        // stored.
        QCOMPARE(privateFolderEntries(), QStringList());
    }

    // Frame files of a tool that read several frames, and a result that
    // could not be stored, go at once.
    void nothingOfARunStaysBehind()
    {
        ConversionJob frames = job(m_input, path(QStringLiteral("frames.png")));
        // The fifth argument is the output file, after input, effect, scale and -o. Cutting off
        // ".png" turns kelpixel.png into kelpixel_000000.png and kelpixel_000001.png, so the file
        // that was asked for never appears and the run has no result.
        frames.toolFolder = standIn(QStringLiteral("frames"),
                                    "base=\"${5%.png}\"; echo x > \"${base}_000000.png\"; "
                                    "echo x > \"${base}_000001.png\"\n");
        CommandLog log;
        QVERIFY(!convertImage(frames, log));
        QCOMPARE(privateFolderEntries(), QStringList());

        ConversionJob broken = job(m_input, path(QStringLiteral("broken.jpg")));
        // Writes text where a picture is expected. The job asks for a JPEG, so the file has to be
        // read as a picture first, and that fails.
        broken.toolFolder = standIn(QStringLiteral("broken"), "echo 'no picture' > \"$5\"\n");
        QVERIFY(!convertImage(broken, log));
        QVERIFY(!QFile::exists(broken.output));
        QCOMPARE(privateFolderEntries(), QStringList());
    }

    void aDecompressionBombNeverReachesTheTool()
    {
        const QString bomb = path(QStringLiteral("bomb.png"));
        // The size given is 3.6 billion pixels; at four bytes each that would be 14.4 billion
        // bytes once unpacked.
        QVERIFY(writeFile(bomb, pngBomb(60000, 60000)));
        ConversionJob watched = job(bomb, path(QStringLiteral("bomb out.png")));
        // Started at all, this script would leave a file called "ran" beside itself. Its absence
        // proves that the picture was refused before the tool was run.
        watched.toolFolder =
            standIn(QStringLiteral("watched"), "touch \"$(dirname \"$0\")/ran\"\n");
        CommandLog log;
        QVERIFY(!convertImage(watched, log));
        // The log has to give the size, so that the user can see why the picture was refused.
        QVERIFY2(log.text().contains(QStringLiteral("60000 x 60000")), qPrintable(log.text()));
        QVERIFY(!QFile::exists(watched.toolFolder + QStringLiteral("/ran")));
        QVERIFY(!QFile::exists(watched.output));
        // The limit is 2 to the power of 30, far below the 14.4 billion bytes of the unpacked
        // picture, so the program cannot have decoded it to learn its size.
        QVERIFY(peakMemory() < (qint64(1) << 30));
    }
};

// Needs no display: the pictures are only read and written here, never shown.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
