#include "pipeline/batch.h"
#include "pipeline/capturedrunner.h"
#include "pipeline/conversion.h"
#include "pipeline/files.h"
#include "pipeline/toolcommand.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pipeline;

namespace {

// The number of colour components of a baseline or progressive JPEG.
int jpegComponents(const QByteArray &jpeg)
{
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return uchar(jpeg[i + 9]);
        i += 2 + length;
    }
    return -1;
}

const QString Stars = QString(34, QLatin1Char('*'));

} // namespace

class TestPipeline : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_toolFolder; // holds a link to the real G'MIC
    QString m_tempFolder;
    QString m_input;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A folder whose "gmic" is a shell script standing in for the tool.
    QString standIn(const QString &name, const QByteArray &script)
    {
        const QString folder = path(name);
        QDir().mkpath(folder);
        const QString program = toolProgram(folder);
        writeFile(program, "#!/bin/sh\n" + script);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    ConversionJob job(const QString &input, const QString &output, Effect effect = Effect::Simple,
                      int scale = 5) const
    {
        return {input, output, effect, scale, m_toolFolder, m_tempFolder, {}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_toolFolder = path(QStringLiteral("tool"));
        m_tempFolder = path(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(m_toolFolder));
        QVERIFY(QDir().mkpath(m_tempFolder));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(m_toolFolder)));
        m_input = path(QStringLiteral("input.png"));
        QVERIFY(photoLike(97, 61).save(m_input));
    }

    void commandLines_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("m");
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
        QCOMPARE(simple.arguments,
                 QStringList({in, "pixelize", QString::number(scale), "-o", out}));

        const ToolCommand quadtree = makeToolCommand(Effect::Quadtree, scale, in, out);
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

        QTest::newRow("prints nothing") << QByteArray("exit 3\n") << ""
                                        << "";
        QTest::newRow("both channels in order")
            << QByteArray("echo one; echo two >&2; echo three; printf 'no newline' >&2\n")
            << "one\ntwo\nthree\nno newline"
            << "\n";
        QTest::newRow("non-ASCII") << QByteArray("printf 'gr\\303\\274n\\n'\n") << "grün\n"
                                   << "";
    }

    void logOfStandIns()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, output);
        QFETCH(QString, closing);
        const QString folder = standIn(QString::fromLatin1(QTest::currentDataTag()), script);
        CommandLog log;
        log.addLine(QStringLiteral("the command"));
        runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"), folder,
                    log);
        QCOMPARE(log.text(), "the command\nCommencing processing...\n" + output + closing +
                                 "Processing completed successfully.\n" + Stars + "\n\n");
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
        QVERIFY(expected.size() > 64 * 1024);
        expected += QStringLiteral("Processing completed successfully.\n") + Stars + "\n\n";
        QCOMPARE(log.text(), expected);
    }

    void aMissingToolFolderLogsOnlyTheFrame()
    {
        ConversionJob missing = job(m_input, path(QStringLiteral("never.png")));
        missing.toolFolder = path(QStringLiteral("no such folder"));
        CommandLog log;
        QVERIFY(!convertImage(missing, log));
        const ToolCommand command = makeToolCommand(Effect::Simple, 5, m_input,
                                                    m_tempFolder + QStringLiteral("/kelpixel.png"));
        QCOMPARE(log.text(), command.commandLine +
                                 "\nCommencing processing...\n"
                                 "Processing completed successfully.\n" +
                                 Stars + "\n\n");
        QVERIFY(!QFile::exists(missing.output));
    }

    void aStaleResultIsNeverTakenForANewOne()
    {
        const QString stale = m_tempFolder + QStringLiteral("/kelpixel.png");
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
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("signature"); // empty: the tool makes nothing

        // The tool refuses a zero pixel size; the program reports nothing.
        QTest::newRow("Simple 0") << Effect::Simple << 0 << ".png" << QByteArray();
        QTest::newRow("Simple 5 png") << Effect::Simple << 5 << ".png" << QByteArray("\x89PNG");
        QTest::newRow("Simple 100 jpg")
            << Effect::Simple << 100 << ".jpg" << QByteArray("\xFF\xD8\xFF");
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

        const QString output = path(QStringLiteral("real-") +
                                    QString::fromLatin1(QTest::currentDataTag()) + extension);
        CommandLog log;
        const bool stored = convertImage(job(m_input, output, effect, scale), log);
        QVERIFY(log.text().contains(QStringLiteral("Commencing processing...\n")));
        QVERIFY(!QFile::exists(m_tempFolder + QStringLiteral("/kelpixel.png")));
        if (signature.isEmpty()) {
            QVERIFY(!stored);
            QVERIFY(!QFile::exists(output));
            return;
        }
        QVERIFY2(stored, qPrintable(log.text()));
        const QByteArray bytes = readFile(output);
        QVERIFY(bytes.startsWith(signature));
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
        QVERIFY(convertImage(job(m_input, output, Effect::Simple, 7), log));
        const QString reference = path(QStringLiteral("reference.png"));
        QProcess direct;
        direct.setStandardOutputFile(QProcess::nullDevice());
        direct.setStandardErrorFile(QProcess::nullDevice());
        direct.start(QStringLiteral(GMIC_EXECUTABLE), {m_input, "pixelize", "7", "-o", reference});
        QVERIFY(direct.waitForFinished(-1));
        QCOMPARE(readFile(output), readFile(reference));
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my holiday photo.png";
        QTest::newRow("double quote") << "say \"cheese\".png";
        QTest::newRow("command substitution") << "$(touch planted).png";
        QTest::newRow("backticks") << "`touch planted`.png";
        QTest::newRow("semicolon") << "a;touch planted;.png";
        QTest::newRow("leading dash") << "-o.png";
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
        const QString output = folder + QStringLiteral("/out ") + name + QStringLiteral(".png");

        CommandLog log;
        QVERIFY2(convertImage(job(input, output), log), qPrintable(log.text()));
        QCOMPARE(QImage(output).size(), QSize(97, 61));
        QVERIFY(readFile(input) == readFile(m_input)); // the input is untouched
        // Nothing but the tool ran: no planted file anywhere it could land.
        for (const QString &where : {folder, m_toolFolder, m_tempFolder, QDir::currentPath()})
            QVERIFY(!QFile::exists(where + QStringLiteral("/planted")));
        QCOMPARE(
            QDir(m_tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    void anExistingOutputIsNeverReplaced()
    {
        const QString output = path(QStringLiteral("taken.png"));
        QVERIFY(writeFile(output, "the user's own file"));
        CommandLog log;
        QVERIFY(!convertImage(job(m_input, output), log));
        QCOMPARE(readFile(output), QByteArray("the user's own file"));
        // The result stays in the private folder until the next run.
        QVERIFY(QFile::exists(m_tempFolder + QStringLiteral("/kelpixel.png")));

        const QString jpeg = path(QStringLiteral("taken.jpg"));
        QVERIFY(writeFile(jpeg, "another file"));
        QVERIFY(!convertImage(job(m_input, jpeg), log));
        QCOMPARE(readFile(jpeg), QByteArray("another file"));
        QVERIFY(!QFile::exists(m_tempFolder + QStringLiteral("/kelpixel (2).png")));
    }

    void placingFiles()
    {
        const QString source = path(QStringLiteral("source"));
        const QString target = path(QStringLiteral("target"));
        QVERIFY(writeFile(source, "new"));
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(moveWithoutReplacing(source, target), PlaceResult::NameTaken);
        QCOMPARE(writeNewFile(target, "new"), PlaceResult::NameTaken);
        QCOMPARE(readFile(target), QByteArray("old"));
        QCOMPARE(writeNewFile(path(QStringLiteral("no folder/x")), "new"), PlaceResult::Failed);

        // Across file systems the move copies, and still replaces nothing.
        QTemporaryDir shm(QStringLiteral("/dev/shm/tessaloom-test-XXXXXX"));
        struct stat a, b;
        if (!shm.isValid() || ::stat(QFile::encodeName(shm.path()).constData(), &a) != 0 ||
            ::stat(QFile::encodeName(m_dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system to move across");
        const QString far = shm.filePath(QStringLiteral("far"));
        QVERIFY(writeFile(far, QByteArray(300000, 'x')));
        QCOMPARE(moveWithoutReplacing(far, target), PlaceResult::NameTaken);
        QVERIFY(QFile::exists(far));
        const QString moved = path(QStringLiteral("moved"));
        QCOMPARE(moveWithoutReplacing(far, moved), PlaceResult::Placed);
        QVERIFY(!QFile::exists(far));
        QCOMPARE(readFile(moved), QByteArray(300000, 'x'));
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("existing"); // files, or folders when ending in "/"
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free") << QStringList() << "photo.png"
                              << "photo.png";
        QTest::newRow("taken") << QStringList{"photo.png"} << "photo.png"
                               << "photo (2).png";
        QTest::newRow("two taken") << QStringList{"photo.png", "photo (2).png"} << "photo.png"
                                   << "photo (3).png";
        QTest::newRow("gap") << QStringList{"photo.png", "photo (3).png"} << "photo.png"
                             << "photo (2).png";
        QTest::newRow("numbered given") << QStringList{"photo (2).png"} << "photo (2).png"
                                        << "photo (2) (2).png";
        QTest::newRow("several dots") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                      << "a.tar (2).gz";
        QTest::newRow("no extension") << QStringList{"README"} << "README"
                                      << "README (2)";
        QTest::newRow("dot in folder only") << QStringList{"dir.d/file"} << "dir.d/file"
                                            << "dir.d/file (2)";
        QTest::newRow("hidden file") << QStringList{".profile"} << ".profile"
                                     << " (2).profile";
        QTest::newRow("folder does not count") << QStringList{"photo.png/"} << "photo.png"
                                               << "photo.png";
    }

    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            if (name.endsWith(u'/')) {
                QVERIFY(QDir(dir.path()).mkpath(name));
            } else {
                QDir(dir.path()).mkpath(QFileInfo(name).path());
                QVERIFY(writeFile(dir.filePath(name), "x"));
            }
        }
        QCOMPARE(uniqueFileName(dir.filePath(given)), dir.filePath(expected));
    }

    void outputPaths_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/out"
                               << "/in/photo.png"
                               << "PNG"
                               << "/out/photo.png";
        QTest::newRow("trailing separator") << "/out/"
                                            << "/in/photo.png"
                                            << "PNG"
                                            << "/out/photo.png";
        QTest::newRow("jpg") << "/out"
                             << "/in/photo.PNG"
                             << "JPG"
                             << "/out/photo.jpg";
        QTest::newRow("several dots") << "/out"
                                      << "/in/a.b.c.tif"
                                      << "BMP"
                                      << "/out/a.b.c.bmp";
        QTest::newRow("no dot") << "/out"
                                << "/in.d/photo"
                                << "PNG"
                                << "/out/photo.png";
    }

    void outputPaths()
    {
        QFETCH(QString, destination);
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(pipeline::batchOutputPath(destination, input, format), expected);
    }
};

QTEST_GUILESS_MAIN(TestPipeline)
#include "tst_pipeline.moc"
