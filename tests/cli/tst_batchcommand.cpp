#include "cli/batchcommand.h"
#include "faces/facefinder.h"
#include "heiffiles.h"
#include "pipeline/conversion.h"
#include "pipeline/outputformats.h"
#include "platform/filenames.h"
#include "testfiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// A folder's names as bytes: Qt's listing leaves out those not in UTF-8.
QList<QByteArray> entryNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    return names;
}

// Where the result differs from the source outside `areas`, or an area in
// which it is not pixelated (most pixels as they were, or nearly a colour
// a pixel, as in the source); empty when only the areas are pixelated.
QString pixelatedOnlyIn(const QImage &result, const QImage &source, const QList<QRect> &areas)
{
    if (result.size() != source.size())
        return QStringLiteral("another size");
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (std::none_of(areas.begin(), areas.end(),
                             [&](const QRect &area) { return area.contains(x, y); }) &&
                result.pixel(x, y) != source.pixel(x, y))
                return QStringLiteral("changed at %1,%2").arg(x).arg(y);
    for (const QRect &area : areas) {
        qsizetype same = 0;
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                same += result.pixel(x, y) == source.pixel(x, y);
                colours.insert(result.pixel(x, y));
            }
        }
        const qsizetype pixels = qsizetype(area.width()) * area.height();
        if (same * 2 > pixels || colours.size() * 4 > pixels)
            return QStringLiteral("not pixelated in %1,%2 %3x%4: %5 of %6 pixels as they were, "
                                  "%7 colours")
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height())
                .arg(same)
                .arg(pixels)
                .arg(colours.size());
    }
    return {};
}

// A BMP's headers for a 24-bit picture of that size, without its pixels.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData("BM", 2);
    stream << quint32(0) << quint32(0) << quint32(14 + 40); // size, reserved, pixels' offset
    stream << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0)
           << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

using cli::BatchCommand;
Q_DECLARE_METATYPE(BatchCommand::Action)

// The program on the command line, without a window: the options, and
// batches run by the real program with the real G'MIC and no display.
class BatchCommandTest : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A copy of the program, with its tool, in a folder of the test's own:
    // settings.ini beside it is the test's.
    QString installProgram()
    {
        const QString folder = path(QStringLiteral("app"));
        const QString program = folder + QStringLiteral("/tessaloom");
        if (!QDir().mkpath(folder + QStringLiteral("/gmic")) ||
            !QFile::copy(QStringLiteral(TESSALOOM_EXE), program) ||
            !QFile::link(QStringLiteral(GMIC_EXECUTABLE), folder + QStringLiteral("/gmic/gmic")))
            return {};
        return program;
    }

    // Starts the program as a script or a remote shell would: no display,
    // unless `platform` names Qt's platform for one. In English unless
    // `language` names another.
    void start(QProcess &process, const QStringList &arguments, const QString &language = {},
               const QString &program = {}, const QString &platform = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (!language.isEmpty())
            environment.insert(QStringLiteral("LANGUAGE"), language);
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("home")));
        // Where its private folders go, to see that none stays.
        environment.insert(QStringLiteral("TMPDIR"),
                           m_tempFolder.isEmpty() ? path(QStringLiteral("tmp")) : m_tempFolder);
        QDir().mkpath(path(QStringLiteral("home")));
        QDir().mkpath(path(QStringLiteral("tmp")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir->path());
        process.start(program.isEmpty() ? m_program : program, arguments);
    }

    // Runs the program to its end; gives its exit status, -1 when it
    // crashed or hung.
    int run(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr,
            const QString &language = {}, const QString &platform = {})
    {
        QProcess process;
        start(process, arguments, language, {}, platform);
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs the program to its end with standard error on a terminal of the
    // test's own; gives what the terminal received, and the exit status
    // in `status` (-1 when it crashed or hung).
    QByteArray runOnTerminal(const QStringList &arguments, int *status)
    {
        int terminal = -1;
        int side = -1;
        if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
            return {};
        QProcess process;
        process.setChildProcessModifier([side] { ::dup2(side, STDERR_FILENO); });
        start(process, arguments);
        ::close(side);
        // Read as it comes: a full terminal would hold the program up. It
        // reports an error once the program and its tools have let go.
        QByteArray received;
        QDeadlineTimer deadline(240000);
        while (!deadline.hasExpired()) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
        ::close(terminal);
        *status = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
                      ? process.exitCode()
                      : -1;
        return received;
    }

private Q_SLOTS:
    void init()
    {
        m_tempFolder.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = installProgram();
        QVERIFY(!m_program.isEmpty());
    }

    void parsing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<BatchCommand::Action>("action");
        QTest::addColumn<QStringList>("inputs");
        using A = BatchCommand::Action;
        QTest::newRow("files open the window")
            << QStringList{"a.png", "b"} << A::Window << QStringList{};
        QTest::newRow("an option after -- is a file")
            << QStringList{"--", "--convert"} << A::Window << QStringList{};
        // QApplication takes its own options out.
        QTest::newRow("Qt's own options open the window")
            << QStringList{"-style", "fusion", "-reverse", "a.png"} << A::Window << QStringList{};
        QTest::newRow("an unknown option beside files")
            << QStringList{"a.png", "-x"} << A::Usage << QStringList{};
        QTest::newRow("convert") << QStringList{"--convert", "a.png", "--", "-b.png"} << A::Convert
                                 << QStringList{"a.png", "-b.png"};
        QTest::newRow("values both ways")
            << QStringList{"--scale=7", "--convert", "--format", "jpeg", "a.png"} << A::Convert
            << QStringList{"a.png"};
        QTest::newRow("short options")
            << QStringList{"--convert", "-e", "quadtree", "-s", "5", "-f",  "webp", "-Q",
                           "80",        "-o", "out",      "-j", "2", "-qr", "a.png"}
            << A::Convert << QStringList{"a.png"};
        QTest::newRow("a short option's value joined")
            << QStringList{"--convert", "-b16", "a.png"} << A::Convert << QStringList{"a.png"};
        QTest::newRow("- is a file")
            << QStringList{"--convert", "-"} << A::Convert << QStringList{"-"};
        QTest::newRow("a mistake before help")
            << QStringList{"--convert", "--bogus", "--help"} << A::Usage << QStringList{};
        QTest::newRow("help") << QStringList{"-h"} << A::Help << QStringList{};
        QTest::newRow("version") << QStringList{"--version", "x"} << A::Version << QStringList{};
        QTest::newRow("version, short") << QStringList{"-v"} << A::Version << QStringList{};
        QTest::newRow("batch option without --convert")
            << QStringList{"-q", "a.png"} << A::Usage << QStringList{};
        QTest::newRow("switch with a value")
            << QStringList{"--convert", "--quiet=yes", "a.png"} << A::Usage << QStringList{};
        QTest::newRow("no files") << QStringList{"--convert", "-q"} << A::Usage << QStringList{};
        QTest::newRow("scale 0") << QStringList{"--convert", "--scale", "0", "a"} << A::Usage
                                 << QStringList{};
        QTest::newRow("scale 101")
            << QStringList{"--convert", "--scale=101", "a"} << A::Usage << QStringList{};
        QTest::newRow("effect") << QStringList{"--convert", "--effect", "blur", "a"} << A::Usage
                                << QStringList{};
        QTest::newRow("format") << QStringList{"--convert", "--format", "gif", "a"} << A::Usage
                                << QStringList{};
        QTest::newRow("quality") << QStringList{"--convert", "--quality", "101", "a"} << A::Usage
                                 << QStringList{};
        QTest::newRow("jobs") << QStringList{"--convert", "--jobs", "0", "a"} << A::Usage
                              << QStringList{};
        QTest::newRow("recursive, structure kept")
            << QStringList{"--convert", "-r", "--keep-structure", "a"} << A::Convert
            << QStringList{"a"};
        QTest::newRow("block") << QStringList{"--convert", "--block=16", "a"} << A::Convert
                               << QStringList{"a"};
        QTest::newRow("block 0") << QStringList{"--convert", "--block", "0", "a"} << A::Usage
                                 << QStringList{};
        QTest::newRow("block 201")
            << QStringList{"--convert", "--block", "201", "a"} << A::Usage << QStringList{};
        QTest::newRow("block and scale")
            << QStringList{"--convert", "--block", "16", "--scale", "5", "a"} << A::Usage
            << QStringList{};
        QTest::newRow("keep metadata")
            << QStringList{"--convert", "--keep-metadata", "a"} << A::Convert << QStringList{"a"};
        QTest::newRow("value missing")
            << QStringList{"--convert", "a", "--output"} << A::Usage << QStringList{};
        QTest::newRow("name and skip existing")
            << QStringList{"--convert", "--name", "{name}-{n}", "--skip-existing", "a"}
            << A::Convert << QStringList{"a"};
        QTest::newRow("name leaving the destination")
            << QStringList{"--convert", "--name=../{name}", "a"} << A::Usage << QStringList{};
        QTest::newRow("name with an unknown placeholder")
            << QStringList{"--convert", "--name", "{unknown}", "a"} << A::Usage << QStringList{};
        QTest::newRow("empty name")
            << QStringList{"--convert", "--name=", "a"} << A::Usage << QStringList{};
        QTest::newRow("regions and faces")
            << QStringList{"--convert", "--region", "0,0,10,5", "--region=10%,0%,2.5%,100%",
                           "--faces",   "a"}
            << A::Convert << QStringList{"a"};
        QTest::newRow("region mixing pixels and percent")
            << QStringList{"--convert", "--region", "10%,0,10,10", "a"} << A::Usage
            << QStringList{};
        QTest::newRow("region from 100 %")
            << QStringList{"--convert", "--region", "100%,0%,10%,10%", "a"} << A::Usage
            << QStringList{};
        QTest::newRow("region beyond 100 %")
            << QStringList{"--convert", "--region", "0%,0%,101%,10%", "a"} << A::Usage
            << QStringList{};
    }
    void parsing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(BatchCommand::Action, action);
        QFETCH(QStringList, inputs);
        const BatchCommand command = cli::parseBatchCommand(arguments);
        QCOMPARE(command.action, action);
        QCOMPARE(command.action == BatchCommand::Action::Usage, !command.error.isEmpty());
        if (action == BatchCommand::Action::Convert)
            QCOMPARE(command.inputs, inputs);
        if (QTest::currentDataTag() == QByteArray("regions and faces")) {
            QCOMPARE(command.regions.size(), 2);
            QVERIFY(command.faces);
            // Percentages become pixels on each picture, widened to whole ones.
            QCOMPARE(command.regions.at(0).onPicture(QSize(7, 3)), QRect(0, 0, 10, 5));
            QCOMPARE(command.regions.at(1).onPicture(QSize(200, 30)), QRect(20, 0, 5, 30));
            QCOMPARE(command.regions.at(1).onPicture(QSize(50, 30)), QRect(5, 0, 2, 30));
        }
        if (QTest::currentDataTag() == QByteArray("short options")) {
            QCOMPARE(command.effect, pipeline::Effect::Quadtree);
            QCOMPARE(command.scale, 5);
            QCOMPARE(command.format, QStringLiteral("WEBP"));
            QCOMPARE(command.quality, 80);
            QCOMPARE(command.output, QStringLiteral("out"));
            QCOMPARE(command.jobs, 2);
            QVERIFY(command.quiet && command.recursive);
        }
    }

    // A percentage becomes whole pixels on every picture: a region accepted
    // on the command line never comes to nothing on a picture whose pixel
    // edge it starts on.
    void percentRegionsCoverWholePixels_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("sliver on a pixel's edge")
            << "0.5%,0%,1e-17%,1%" << QSize(30000, 20000) << QRect(150, 0, 1, 200);
        QTest::newRow("sliver inside a pixel")
            << "0.5%,0%,1e-17%,1%" << QSize(300, 100) << QRect(1, 0, 1, 1);
    }
    void percentRegionsCoverWholePixels()
    {
        QFETCH(QString, region);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        const BatchCommand command =
            cli::parseBatchCommand({"--convert", "--region", region, "a.png"});
        QCOMPARE(command.action, BatchCommand::Action::Convert);
        QCOMPARE(command.regions.constFirst().onPicture(picture), expected);
    }

    void theProgramAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("onOut");
        QTest::addColumn<QByteArray>("onErr");
        QTest::addColumn<QString>("language"); // LANGUAGE; none: English
        QTest::addColumn<QByteArray>("hint");  // the line after a mistake
        const QByteArray hint("Try 'tessaloom --help'.\n");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("Usage: tessaloom")
                              << QByteArray() << QString() << hint;
        QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Tessaloom ")
                                 << QByteArray() << QString() << hint;
        QTest::newRow("bad option")
            << QStringList{"--convert", "--bogus", "a.png"} << 2 << QByteArray()
            << QByteArray("unknown option --bogus") << QString() << hint;
        QTest::newRow("bad scale")
            << QStringList{"--convert", "--scale", "x", "a.png"} << 2 << QByteArray()
            << QByteArray("--scale takes") << QString() << hint;
        QTest::newRow("bad name")
            << QStringList{"--convert", "--name", "/abs/{name}", "a.png"} << 2 << QByteArray()
            << QByteArray("tessaloom: --name \"/abs/{name}\": a name cannot hold / or \\: "
                          "results stay in the destination folder\n")
            << QString() << hint;
        // In the terminal's language, as the window.
        const QByteArray german("„tessaloom --help“ liefert weitere Informationen.\n");
        QTest::newRow("help in German")
            << QStringList{"--help"} << 0 << QByteArray("Aufruf: tessaloom") << QByteArray()
            << QStringLiteral("de") << german;
        QTest::newRow("bad option in German")
            << QStringList{"--convert", "--bogus", "a.png"} << 2 << QByteArray()
            << QByteArray("unbekannte Option --bogus") << QStringLiteral("de") << german;
        QTest::newRow("bad name in German")
            << QStringList{"--convert", "--name", "{Name}", "a.png"} << 2 << QByteArray()
            << QByteArray("--name „{Name}“: {Name} ist kein Platzhalter") << QStringLiteral("de")
            << german;
    }
    void theProgramAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, onOut);
        QFETCH(QByteArray, onErr);
        QFETCH(QString, language);
        QFETCH(QByteArray, hint);
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(arguments, &out, &err, language), status);
        QVERIFY2(out.startsWith(onOut), out.constData());
        QVERIFY2(err.contains(onErr), err.constData());
        // A mistake is one line and where to read more, not the whole usage.
        if (status == 2) {
            QCOMPARE(err.count('\n'), 2);
            QVERIFY2(err.endsWith(hint), err.constData());
        }
    }

    // Every way of asking the command line answers by itself, at once,
    // with and without a display: never a window, never Qt's abort for a
    // missing display.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("onOut");   // the line is standard output's, else standard error's
        QTest::addColumn<QString>("line"); // the first one printed, as a pattern
        QTest::addColumn<QString>("platform"); // Qt's for a display; none: no display
        const QString unknown = QStringLiteral("^tessaloom: unknown option %1$");
        const auto badValue = [](const char *option, const char *value, const QString &said) {
            return std::make_tuple(
                QStringList{"--convert", QString::fromLatin1(option), QString::fromLatin1(value),
                            "a.png"},
                2, false, QStringLiteral("^tessaloom: ") + QRegularExpression::escape(said) + u'$');
        };
        const std::vector<std::tuple<const char *, std::tuple<QStringList, int, bool, QString>>>
            rows = {
                {"-v", {{"-v"}, 0, true, "^Tessaloom \\d+(\\.\\d+)*$"}},
                {"--version", {{"--version"}, 0, true, "^Tessaloom \\d+(\\.\\d+)*$"}},
                {"-h", {{"-h"}, 0, true, "^Usage: tessaloom \\[FILE or FOLDER\\]\\.\\.\\.$"}},
                {"unknown long option", {{"--bogus"}, 2, false, unknown.arg("--bogus")}},
                {"unknown long option with --convert",
                 {{"--convert", "--bogus", "a.png"}, 2, false, unknown.arg("--bogus")}},
                {"unknown short option", {{"-x", "a.png"}, 2, false, unknown.arg("-x")}},
                {"unknown short option among others",
                 {{"--convert", "-qx", "a.png"}, 2, false, unknown.arg("-x")}},
                {"-e", badValue("-e", "blur", "--effect takes simple or quadtree, not \"blur\"")},
                {"--effect",
                 badValue("--effect", "", "--effect takes simple or quadtree, not \"\"")},
                {"-s", badValue("-s", "0", "--scale takes a number from 1 to 100, not \"0\"")},
                {"--scale",
                 badValue("--scale", "5%", "--scale takes a number from 1 to 100, not \"5%\"")},
                {"-b", badValue("-b", "201",
                                "--block takes a number of pixels from 1 to 200, not \"201\"")},
                {"-f", badValue("-f", "gif",
                                QStringLiteral("--format takes %1, not \"gif\"")
                                    .arg(pipeline::outputFormatNames().join(u", ").toLower()))},
                {"-Q",
                 badValue("-Q", "101", "--quality takes a number from 1 to 100, not \"101\"")},
                {"-o", badValue("-o", "", "--output needs a folder")},
                {"-j", badValue("-j", "0", "--jobs takes a number of 1 or more, not \"0\"")},
                {"--name", badValue("--name", "{x}",
                                    "--name \"{x}\": {x} is no placeholder: use {name}, {effect}, "
                                    "{scale} or {n}")},
                {"--region, a part missing",
                 badValue("--region", "1,2,3",
                          "--region takes X,Y,W,H in whole pixels from 0, or all four in "
                          "percent (10%,20%,30%,15%), not \"1,2,3\"")},
                {"--region, not a number",
                 badValue("--region", "1,2,3,x",
                          "--region takes X,Y,W,H in whole pixels from 0, or all four in "
                          "percent (10%,20%,30%,15%), not \"1,2,3,x\"")},
                {"--region, negative",
                 badValue("--region", "-4,2,3,5",
                          "--region takes X,Y,W,H in whole pixels from 0, or all four in "
                          "percent (10%,20%,30%,15%), not \"-4,2,3,5\"")},
                {"--region, no width",
                 badValue("--region", "1,2,0,5",
                          "--region \"1,2,0,5\": the area has no width or height")},
                {"--region, a negative height",
                 badValue("--region", "10%,20%,30%,-1%",
                          "--region \"10%,20%,30%,-1%\": the area has no width or height")},
                {"a value missing",
                 {{"--convert", "a.png", "-o"}, 2, false, "^tessaloom: -o needs a value$"}},
                // The file's result is printed: it was taken for a file.
                {"-- before a name starting with -",
                 {{"--convert", "-q", "-o", "out", "--", "-x.png"}, 0, true, "/out/-x\\.png$"}},
            };
        for (const char *platform : {"", "offscreen"}) {
            for (const auto &[name, row] : rows) {
                const auto &[arguments, status, onOut, line] = row;
                QTest::addRow("%s, %s", name, *platform ? platform : "no display")
                    << arguments << status << onOut << line << QString::fromLatin1(platform);
            }
        }
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(bool, onOut);
        QFETCH(QString, line);
        QFETCH(QString, platform);
        QVERIFY(writePicture(path(QStringLiteral("-x.png")), 8, 6));
        QByteArray out;
        QByteArray err;
        // A window would never end by itself; Qt's abort is no normal exit.
        QCOMPARE(run(arguments, &out, &err, {}, platform), status);
        const QString first = QString::fromUtf8((onOut ? out : err).split('\n').constFirst());
        QVERIFY2(QRegularExpression(line).match(first).hasMatch(), qPrintable(first));
        if (status == 2)
            QCOMPARE(err, first.toUtf8() + "\nTry 'tessaloom --help'.\n");
        else
            QVERIFY2(!err.contains("qt."), err.constData());
    }

    // Before the first picture, one line says what the batch does and where
    // each choice came from: an option, the window's settings.ini (named at
    // the end), or neither. -q leaves it out.
    void theChoicesLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("stored"); // lines of settings.ini; {out}: the output
        QTest::addColumn<QString>("line");      // {out}: the output, {ini}: settings.ini
        const QByteArray window("Format=WEBP\r\nScale=10\r\nQuality=20\r\nDestination={out}\r\n");
        QTest::newRow("the window's choices")
            << QStringList() << window
            << "tessaloom: effect simple (default), scale 10 (settings.ini), format WEBP "
               "(settings.ini), quality 20 (settings.ini), output {out} (settings.ini); "
               "settings.ini: {ini}";
        QTest::newRow("options")
            << QStringList{"-e", "quadtree", "-s", "20", "-f", "jpeg", "-Q", "80", "-o", "out"}
            << window
            << "tessaloom: effect quadtree (--effect), scale 20 (--scale), format JPG (--format), "
               "quality 80 (--quality), output {out} (--output)";
        QTest::newRow("blocks and metadata from the window, no quality for PNG")
            << QStringList{"--format=png", "--output=out"}
            << QByteArray("Format=JPG\r\nBlockSize=8\r\nKeepMetadata=ON\r\n")
            << "tessaloom: effect simple (default), blocks of 8 px (settings.ini), format PNG "
               "(--format), output {out} (--output), keeping the date, camera and copyright "
               "(settings.ini); settings.ini: {ini}";
        QTest::newRow("regions and faces")
            << QStringList{"-o", "out", "--region", "0,0,10,10", "--faces", "--region=5%,5%,1%,1%"}
            << window
            << "tessaloom: effect simple (default), scale 10 (settings.ini), format WEBP "
               "(settings.ini), quality 20 (settings.ini), output {out} (--output), regions "
               "0,0,10,10 5%,5%,1%,1% (--region), faces (--faces); settings.ini: {ini}";
        QTest::newRow("quiet") << QStringList{"-q", "-o", "out"} << window << QString();
        // What the window would name and skip by is said as well.
        QTest::newRow("the window's names and taken names")
            << QStringList{"-o", "out"}
            << QByteArray("NamePattern={name}_anon\r\nTakenNames=SKIP\r\n")
            << "tessaloom: effect simple (default), scale 5 (default), format PNG (default), "
               "output {out} (--output), names {name}_anon (settings.ini), skipping taken names "
               "(settings.ini); settings.ini: {ini}";
        QTest::newRow("names and taken names as options")
            << QStringList{"-o", "out", "--name", "{n}", "--skip-existing"}
            << QByteArray("NamePattern={name}_anon\r\n")
            << "tessaloom: effect simple (default), scale 5 (default), format PNG (default), "
               "output {out} (--output), names {n} (--name), skipping taken names "
               "(--skip-existing)";
        QTest::newRow("no settings file")
            << QStringList{"-o", "out"} << QByteArray("none")
            << "tessaloom: effect simple (default), scale 5 (default), format PNG (default), "
               "output {out} (--output)";
        // Values the window would not take are not said to be the file's.
        QTest::newRow("stored values out of range")
            << QStringList{"-o", "out"}
            << QByteArray("Scale=99999999999\r\nFormat=EXE\r\nBlockSize=201\r\n")
            << "tessaloom: effect simple (default), blocks of 200 px (settings.ini, out of range: "
               "201), format PNG (default), output {out} (--output); settings.ini: {ini}";
        QTest::newRow("stored scale and quality out of range")
            << QStringList{"-o", "out"} << QByteArray("Scale=0\r\nQuality=0\r\nFormat=JPG\r\n")
            << "tessaloom: effect simple (default), scale 1 (settings.ini, out of range: 0), "
               "format JPG (settings.ini), quality 90 (default), output {out} (--output); "
               "settings.ini: {ini}";
    }
    void theChoicesLine()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, stored);
        QFETCH(QString, line);
        const QString out = path(QStringLiteral("out"));
        const QString ini = path(QStringLiteral("app/settings.ini"));
        if (stored != "none")
            QVERIFY(writeFile(ini, "[Settings]\r\n" + stored.replace("{out}", out.toUtf8())));
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 40, 30));
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert"} + options + QStringList{"one.png"}, nullptr, &err),
                 0);
        const QString expected = QString(line)
                                     .replace(QStringLiteral("{out}"), out)
                                     .replace(QStringLiteral("{ini}"), ini);
        const QList<QByteArray> lines = err.split('\n');
        QCOMPARE(lines.constFirst().startsWith("tessaloom: "), !line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(QString::fromUtf8(lines.constFirst()), expected);
    }

    // "~" before a separator, or alone, is the home folder in --output as
    // in settings.ini, also where no shell expanded it; elsewhere it is a
    // name like any other.
    void aTildeIsTheHomeFolder_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("folder"); // where the result goes, below the test's folder
        QTest::newRow("-o \"~/x\"") << QStringList{"-o", "~/x"} << "home/x";
        QTest::newRow("--output=~/x") << QStringList{"--output=~/x"} << "home/x";
        QTest::newRow("~ alone") << QStringList{"--output", "~"} << "home";
        QTest::newRow("~ within a name") << QStringList{"--output", "x/~/y"} << "x/~/y";
    }
    void aTildeIsTheHomeFolder()
    {
        QFETCH(QStringList, output);
        QFETCH(QString, folder);
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 40, 30));
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert"} + output + QStringList{"one.png"}, &out, &err), 0);
        const QString result = path(folder) + QStringLiteral("/one.png");
        QCOMPARE(out, result.toUtf8() + '\n');
        QVERIFY2(err.contains(", output " + path(folder).toUtf8() + " (--output)"),
                 err.constData());
        // No folder named "~" where the command ran.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("~"))));
    }

    // Qt's decoders speak of a JPEG cut short ("qt.gui.imageio.jpeg: ...");
    // -q keeps that quiet, never the picture's failure and its reason.
    void quietHidesDecoderWarnings_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("quiet") << true;
        QTest::newRow("not quiet") << false;
    }
    void quietHidesDecoderWarnings()
    {
        QFETCH(bool, quiet);
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(photoLike(64, 48).save(&jpeg, "jpeg"));
        // Its headers without the scan that holds the pixels.
        const qsizetype scan = jpeg.data().indexOf("\xff\xda");
        QVERIFY(scan > 0);
        QVERIFY(writeFile(path(QStringLiteral("cut.jpg")), jpeg.data().left(scan)));
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert", "-o", "out", "cut.jpg"} +
                         (quiet ? QStringList{"-q"} : QStringList()),
                     nullptr, &err),
                 1);
        QVERIFY2(err.contains("\n" + path(QStringLiteral("cut.jpg")).toUtf8() + ": ") ||
                     err.startsWith(path(QStringLiteral("cut.jpg")).toUtf8() + ": "),
                 err.constData());
        QCOMPARE(err.contains("qt.gui.imageio"), !quiet);
        if (quiet)
            QCOMPARE(err.count('\n'), 1);
    }

    // Every option has its paragraph in the manual page, by each of its
    // names (as roff writes a "-").
    void theManualPageNamesEveryOption()
    {
        const QByteArray page = readFile(QStringLiteral(MANUAL_PAGE));
        QVERIFY(!page.isEmpty());
        for (const cli::Option &option : cli::options()) {
            for (const QString &name : option.names) {
                const QByteArray roff = name.toLatin1().replace("-", "\\-");
                const QByteArray written =
                    name.size() == 1 ? ".BR \\-" + roff + " \"," : "\\-\\-" + roff;
                QVERIFY2(page.contains(written), written.constData());
            }
        }
    }

    // What cannot be converted is named with its reason, and the batch
    // fails.
    void inputsThatFail_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("contents"); // of the input; none: nothing made
        QTest::addColumn<QByteArray>("onErr");
        // As a script's unset variable gives it.
        QTest::newRow("an empty name") << QString() << QByteArray() << QByteArray("'': ");
        QBuffer tiff;
        tiff.open(QIODevice::WriteOnly);
        QVERIFY(photoLike(64, 48).save(&tiff, "tiff"));
        QTest::newRow("a TIFF cut short") << "cut.tif" << tiff.data().left(tiff.data().size() / 2)
                                          << QByteArray("/cut.tif: The file ends early");
    }
    void inputsThatFail()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, onErr);
        if (!contents.isEmpty())
            QVERIFY(writeFile(path(input), contents));
        QByteArray out;
        QByteArray err;
        QCOMPARE(run({"--convert", "--output", "out", input}, &out, &err), 1);
        QCOMPARE(out, QByteArray());
        QVERIFY2(err.contains(onErr), err.constData());
        QVERIFY2(err.contains("0 converted, 1 failed"), err.constData());
    }

    // The window's check of the folders, before any picture is read: one
    // line with the reason, and nothing made.
    void foldersThatCannotTakeResults_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("stored"); // a line of settings.ini
        QTest::addColumn<QString>("tempFolder");
        QTest::addColumn<QByteArray>("onErr"); // how standard error begins
        QTest::newRow("output that cannot be made")
            << QStringList{"--output", "/proc/nope"} << QByteArray() << QString()
            << QByteArray("tessaloom: Cannot create the destination folder /proc/nope: ");
        QTest::newRow("stored destination that is relative")
            << QStringList() << QByteArray("Destination=c") << QString()
            << QByteArray("tessaloom: The destination folder \"c\" is not a full path");
        // One the window would not take, written by hand.
        QTest::newRow("stored name pattern that leaves the destination")
            << QStringList{"--output", "out"} << QByteArray("NamePattern=../{name}") << QString()
            << QByteArray("tessaloom: the name pattern \"../{name}\" in ");
        QTest::newRow("private folder that cannot be made")
            << QStringList{"--output", "out"} << QByteArray() << QStringLiteral("/proc")
            << QByteArray("tessaloom: Cannot create a private folder for the tool in /proc: ");
    }
    void foldersThatCannotTakeResults()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, stored);
        QFETCH(QString, tempFolder);
        QFETCH(QByteArray, onErr);
        if (!stored.isEmpty())
            QVERIFY(writeFile(path(QStringLiteral("app/settings.ini")),
                              "[Settings]\r\n" + stored + "\r\n"));
        m_tempFolder = tempFolder;
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 40, 30));
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert"} + options + QStringList{"one.png"}, &out, &err), 1);
        QCOMPARE(out, QByteArray());
        QVERIFY2(err.startsWith(onErr), err.constData());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("home/c"))));
    }

    // Where the results' paths cannot go, the batch ends there and leaves
    // only whole files and no private folder.
    void pathsNobodyReads_data()
    {
        QTest::addColumn<bool>("toHead"); // else to a full disk
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("onErr");
        QTest::newRow("a full disk")
            << false << 1 << QByteArray("tessaloom: write error: No space left on device\n");
        // As `yes | head -n 1`: quiet, with the status of a broken pipe.
        QTest::newRow("a reader that had enough") << true << 128 + SIGPIPE << QByteArray();
    }
    void pathsNobodyReads()
    {
        QFETCH(bool, toHead);
        QFETCH(int, status);
        QFETCH(QByteArray, onErr);
        const QString in = path(QStringLiteral("in"));
        const int count = 6;
        for (int i = 0; i < count; ++i)
            QVERIFY(writePicture(in + QStringLiteral("/p%1.png").arg(i), 320, 240));
        const QString out = path(QStringLiteral("out"));
        QProcess head;
        QProcess process;
        if (toHead) {
            process.setStandardOutputProcess(&head);
            head.start(QStringLiteral("head"), {QStringLiteral("-n"), QStringLiteral("1")});
        } else {
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        }
        start(process, {"--convert", "--jobs", "1", "--output", out, in});
        QVERIFY(process.waitForFinished(240000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(onErr.isEmpty() ? !err.contains("error") : err.contains(onErr), err.constData());
        QVERIFY2(!err.contains("converted"), err.constData()); // no summary of a batch cut off
        if (toHead) {
            QVERIFY(head.waitForFinished());
            QCOMPARE(head.readAllStandardOutput(), out.toUtf8() + "/p0.png\n");
        }
        const QStringList results = QDir(out).entryList(QDir::Files);
        QVERIFY(!results.isEmpty());
        QVERIFY2(results.size() < count, qPrintable(results.join(u' ')));
        for (const QString &result : results)
            QVERIFY2(pipeline::isWholePng(out + u'/' + result), qPrintable(result));
        QCOMPARE(QDir(path(QStringLiteral("tmp")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A name that is not UTF-8 is shown with its odd byte escaped, never
    // by the link the program opens it through (nor under the link of a
    // folder that is not UTF-8 either), and the result keeps the byte in
    // its name.
    void aNameThatIsNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("folder"); // that holds the picture
        QTest::addColumn<bool>("named");        // else its folder is
        QTest::newRow("in a folder") << QByteArray("in") << false;
        QTest::newRow("named") << QByteArray("in") << true;
        QTest::newRow("in a folder not UTF-8") << QByteArray("in\xFF") << false;
    }
    void aNameThatIsNotUtf8()
    {
        QFETCH(QByteArray, folder);
        QFETCH(bool, named);
        const QString out = path(QStringLiteral("out"));
        const QString plain = path(QStringLiteral("plain/plain.png"));
        QVERIFY(writePicture(plain, 40, 30));
        const QByteArray in = QFile::encodeName(m_dir->path()) + '/' + folder;
        const QByteArray source = in + "/bad\xE9name.png";
        const QByteArray result = QFile::encodeName(out) + "/bad\xE9name.png";
        QCOMPARE(::mkdir(in.constData(), 0700), 0);
        QCOMPARE(::rename(QFile::encodeName(plain).constData(), source.constData()), 0);
        const auto cleanUp = qScopeGuard([&] {
            ::unlink(source.constData());
            ::rmdir(in.constData());
            ::unlink(result.constData());
        });
        // QProcess passes names as UTF-8; a shell gives the bytes themselves.
        QString argument;
        for (const char c : named ? source : in)
            argument += uchar(c) < 0x80
                            ? QString(QLatin1Char(c))
                            : QStringLiteral("\\%1").arg(uchar(c), 3, 8, QLatin1Char('0'));
        QProcess process;
        start(process,
              {"-c",
               QStringLiteral(R"sh(exec "$0" --convert --output out "$(printf '%1')")sh")
                   .arg(argument),
               m_program},
              {}, QStringLiteral("/bin/sh"));
        QVERIFY(process.waitForFinished(240000));
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 0);
        // Standard output names the file as it is, for the next command.
        QCOMPARE(process.readAllStandardOutput(), result + '\n');
        QVERIFY2(err.contains(platform::displayPath(platform::decodeNativePath(source)).toUtf8() +
                              " -> " + out.toUtf8()),
                 err.constData());
        QVERIFY2(!err.contains("tessaloom-names"), err.constData());
        // On disk, the original byte.
        QCOMPARE(entryNames(QFile::encodeName(out)), QList<QByteArray>{"bad\xE9name.png"});
        struct stat st;
        QCOMPARE(::stat(result.constData(), &st), 0);
        QVERIFY(st.st_size > 0);
        QCOMPARE(QDir(path(QStringLiteral("tmp")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aFolderWithAClashAndABadFile()
    {
        const QString in = path(QStringLiteral("in"));
        QVERIFY(writePicture(in + QStringLiteral("/pic.png"), 90, 60));
        QVERIFY(photoLike(80, 50).save(in + QStringLiteral("/pic.jpg")));
        QVERIFY(writeFile(in + QStringLiteral("/broken.png"), "not a picture"));
        QVERIFY(writeFile(in + QStringLiteral("/notes.txt"), "left alone"));
        // The user's own file where the first result would go.
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(writeFile(out + QStringLiteral("/pic.png"), "mine"));

        QByteArray stdOut;
        QByteArray stdErr;
        QCOMPARE(run({"--convert", "--output", out, "--scale", "4", in}, &stdOut, &stdErr), 1);
        QCOMPARE(readFile(out + QStringLiteral("/pic.png")), QByteArray("mine"));
        // As they are stored: pictures converted at once may end in any order.
        QStringList results = QString::fromUtf8(stdOut).split(u'\n', Qt::SkipEmptyParts);
        results.sort();
        QCOMPARE(results, (QStringList{out + QStringLiteral("/pic (2).png"),
                                       out + QStringLiteral("/pic (3).png")}));
        // Named in the order a file manager lists them: the JPEG first.
        QCOMPARE(QImage(results.at(0)).size(), QSize(80, 50));
        QCOMPARE(QImage(results.at(1)).size(), QSize(90, 60));
        for (const QString &result : results)
            QVERIFY2(pipeline::isWholePng(result), qPrintable(result));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        QVERIFY2(stdErr.contains(in.toUtf8() + "/broken.png: "), stdErr.constData());
        QVERIFY2(!stdErr.contains("notes.txt"), stdErr.constData());
        QVERIFY2(stdErr.contains("2 converted, 1 failed"), stdErr.constData());
    }

    void theWindowsChoicesAreTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("sameAs");
        QTest::addColumn<QStringList>("unlike");
        QTest::addColumn<QString>("unlikeResult");
        QTest::newRow("format and scale")
            << QByteArray("Format=BMP\r\nScale=3") << "one.bmp"
            << QStringList{"--format=bmp", "--scale=3"} << QStringList{"--scale=6"} << "one.bmp";
        QTest::newRow("WebP at its quality")
            << QByteArray("Format=WEBP\r\nQuality=20") << "one.webp"
            << QStringList{"--format=webp", "--quality=20"} << QStringList{"--quality=90"}
            << "one.webp";
        QTest::newRow("TIFF") << QByteArray("Format=TIFF") << "one.tiff"
                              << QStringList{"--format=tiff"} << QStringList{"--format=jpg"}
                              << "one.jpg";
        QTest::newRow("JPEG quality out of range")
            << QByteArray("Format=JPG\r\nQuality=0") << "one.jpg"
            << QStringList{"--format=jpg", "--quality=90"} << QStringList{"--quality=5"}
            << "one.jpg";
        // Blocks in pixels as the window stored them, unless a scale is given.
        QTest::newRow("block size")
            << QByteArray("Scale=3\r\nBlockSize=8") << "one.png" << QStringList{"--block=8"}
            << QStringList{"--scale=3"} << "one.png";
        // The window takes a format only as it lists it.
        QTest::newRow("format in lower case")
            << QByteArray("Format=jpg") << "one.png" << QStringList{"--format=png"}
            << QStringList{"--format=jpg"} << "one.jpg";
    }

    void theWindowsChoicesAreTheDefaults()
    {
        // The window's choices stand where no option says otherwise, and
        // the file is left as it was: the result is the one the same
        // choices give as options, and not the one other choices give.
        QFETCH(QByteArray, stored);
        QFETCH(QString, result);
        QFETCH(QStringList, sameAs);
        QFETCH(QStringList, unlike);
        QFETCH(QString, unlikeResult);
        const QString out = path(QStringLiteral("chosen"));
        const QByteArray settings =
            "\xef\xbb\xbf[Settings]\r\nDestination=" + out.toUtf8() + "\r\n" + stored + "\r\n\r\n";
        const QString settingsFile = path(QStringLiteral("app/settings.ini"));
        QVERIFY(writeFile(settingsFile, settings));
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 40, 30));
        QByteArray stdOut;
        QCOMPARE(run({"--convert", "-q", "one.png"}, &stdOut), 0);
        QCOMPARE(stdOut, out.toUtf8() + '/' + result.toUtf8() + '\n');
        const QByteArray bytes = readFile(out + '/' + result);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(readFile(settingsFile), settings);

        const auto convert = [&](const QString &folder, const QStringList &options,
                                 const QString &name) {
            const QString dir = path(folder);
            QByteArray printed;
            const QStringList arguments =
                QStringList{"--convert", "-q", "--output", dir} + options + QStringList{"one.png"};
            if (run(arguments, &printed) != 0 ||
                printed != dir.toUtf8() + '/' + name.toUtf8() + '\n')
                return QByteArray();
            return readFile(dir + '/' + name);
        };
        QCOMPARE(convert(QStringLiteral("same"), sameAs, result), bytes);
        // Options win.
        const QByteArray other = convert(QStringLiteral("unlike"), unlike, unlikeResult);
        QVERIFY(!other.isEmpty());
        QVERIFY(other != bytes);
        QCOMPARE(readFile(settingsFile), settings);
    }

    // The dates, camera and copyright go with a result when the option or
    // the window's stored choice asks for them, and only then.
    void cameraInformationOnRequest_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("option") << QStringList{"--keep-metadata"} << QByteArray() << true;
        QTest::newRow("stored") << QStringList{} << QByteArray("KeepMetadata=ON") << true;
        QTest::newRow("neither") << QStringList{} << QByteArray("KeepMetadata=OFF") << false;
    }

    void cameraInformationOnRequest()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        QVERIFY(writeFile(path(QStringLiteral("app/settings.ini")),
                          "[Settings]\r\n" + stored + "\r\n"));
        const QString photo = path(QStringLiteral("photo.jpg"));
        QVERIFY(QImage(photoLike(60, 40)).save(photo, "jpeg"));
        QProcess exiv2;
        exiv2.start(QStringLiteral("exiv2"),
                    {QStringLiteral("-Mset Exif.Image.Make Maker"),
                     QStringLiteral("-Mset Exif.GPSInfo.GPSLatitude 4/1 15/1 33/1"), photo});
        QVERIFY(exiv2.waitForFinished(60000) && exiv2.exitCode() == 0);

        const QString out = path(QStringLiteral("out"));
        QByteArray printed;
        QCOMPARE(run(QStringList{"--convert", "-q", "--output", out} + options + QStringList{photo},
                     &printed),
                 0);
        const QString result = out + QStringLiteral("/photo.png");
        QCOMPARE(printed, result.toUtf8() + '\n');
        exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-PEkv"), result});
        QVERIFY(exiv2.waitForFinished(60000));
        const QByteArray entries = exiv2.readAllStandardOutput().simplified();
        QCOMPARE(entries.contains("Exif.Image.Make Maker"), kept);
        QVERIFY(!entries.contains("GPS"));
    }

    // --name and the stored pattern name the results; --skip-existing and
    // the stored choice skip a picture whose name is taken, which is said
    // and is no failure. The user's file stays as it was.
    void namesAndTakenNames_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("stored"); // lines of settings.ini
        QTest::addColumn<QStringList>("results");
        const QByteArray pattern("NamePattern={name}-{effect}{scale}\r\n");
        const QStringList skipped{"one-simple3.png"};
        QTest::newRow("options") << QStringList{"--name", "{name}-{effect}{scale}",
                                                "--skip-existing"}
                                 << QByteArray("NamePattern={n}\r\n") << skipped;
        QTest::newRow("stored") << QStringList() << pattern + "TakenNames=SKIP\r\n" << skipped;
        QTest::newRow("stored pattern, numbered")
            << QStringList() << pattern << QStringList{"one-simple3.png", "two-simple3 (2).png"};
    }

    void namesAndTakenNames()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, results);
        const QByteArray settings = "[Settings]\r\n" + stored;
        const QString settingsFile = path(QStringLiteral("app/settings.ini"));
        QVERIFY(writeFile(settingsFile, settings));
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 40, 30));
        QVERIFY(writePicture(path(QStringLiteral("two.png")), 40, 30));
        const QString out = path(QStringLiteral("out"));
        const QString mine = out + QStringLiteral("/two-simple3.png");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(writeFile(mine, "the user's own file"));

        QByteArray stdOut;
        QByteArray stdErr;
        QCOMPARE(run(QStringList{"--convert", "--scale", "3", "--output", out} + options +
                         QStringList{"one.png", "two.png"},
                     &stdOut, &stdErr),
                 0);
        // As they are stored: pictures converted at once may end in any order.
        QStringList printed = QString::fromUtf8(stdOut).split(u'\n', Qt::SkipEmptyParts);
        printed.sort();
        QCOMPARE(printed.join(u'\n'), out + u'/' + results.join(u'\n' + out + u'/'));
        const bool skips = results.size() == 1;
        QCOMPARE(stdErr.contains("two.png: skipped: the destination already holds "
                                 "two-simple3.png\n"),
                 skips);
        QVERIFY2(stdErr.endsWith(skips ? "1 converted, 1 skipped\n" : "2 converted\n"),
                 stdErr.constData());
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));
        QCOMPARE(readFile(settingsFile), settings);
    }

    // --region pixelates that part of every picture, given in pixels or in
    // percent of the picture's size; one that lies outside a picture fails
    // it.
    void onlyTheRegions_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QList<QRect>>("areas"); // none: the picture fails
        QTest::newRow("pixels") << QStringList{"--region", "20,10,60,40"}
                                << QList<QRect>{QRect(20, 10, 60, 40)};
        QTest::newRow("percent") << QStringList{"--region=10%,10%,30%,40%"}
                                 << QList<QRect>{QRect(20, 10, 60, 40)};
        QTest::newRow("two, one past the edge")
            << QStringList{"--region", "0,0,20,20", "--region", "75%,50%,50%,50%"}
            << QList<QRect>{QRect(0, 0, 20, 20), QRect(150, 50, 50, 50)};
        QTest::newRow("one outside the picture")
            << QStringList{"--region", "0,0,20,20", "--region", "200,0,20,20"} << QList<QRect>();
    }
    void onlyTheRegions()
    {
        QFETCH(QStringList, regions);
        QFETCH(QList<QRect>, areas);
        QVERIFY(writePicture(path(QStringLiteral("one.png")), 200, 100));
        QByteArray out;
        QByteArray err;
        const int status = run(QStringList{"--convert", "-b", "5", "-f", "png", "-o", "out"} +
                                   regions + QStringList{"one.png"},
                               &out, &err);
        const QString result = path(QStringLiteral("out/one.png"));
        if (areas.isEmpty()) {
            QCOMPARE(status, 1);
            QVERIFY2(err.contains(path(QStringLiteral("one.png")).toUtf8() +
                                  ": the region 200,0,20,20: the area lies outside the picture\n"),
                     err.constData());
            QVERIFY(!QFileInfo::exists(result));
            return;
        }
        QCOMPARE(status, 0);
        QCOMPARE(out, result.toUtf8() + '\n');
        const QString problem =
            pixelatedOnlyIn(QImage(result), QImage(path(QStringLiteral("one.png"))), areas);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // --faces pixelates the faces found and nothing else; a picture without
    // faces is skipped, stored only when --region gives it something to
    // pixelate. The search runs ahead of the conversions, which keep the
    // pictures' order in their numbers.
    void onlyTheFaces_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QRect>>("regions");
        QTest::newRow("faces") << QStringList{"--faces"} << QList<QRect>();
        QTest::newRow("faces and a region")
            << QStringList{"--region", "0,0,100,50", "--faces"} << QList<QRect>{{0, 0, 100, 50}};
    }
    void onlyTheFaces()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<QRect>, regions);
        // KPhotoAlbum's demo pictures, as the face finder's tests use them,
        // as PNGs, so that the tool reads the pixels the test reads.
        const QString demo = QStringLiteral("/usr/share/kphotoalbum/demo/");
        const QList<std::pair<QString, QString>> photos = {{"qt-logo.jpg", "1-group.png"},
                                                           {"grand_canyon_3.jpg", "2-canyon.png"},
                                                           {"jesper_2.jpg", "3-closeup.png"}};
        QDir().mkpath(path(QStringLiteral("in")));
        for (const auto &[name, copy] : photos) {
            if (!QFile::exists(demo + name))
                QSKIP("The demo pictures of the package \"kphotoalbum\" are missing: "
                      "scripts/install-deps.sh --test installs them.");
            QImage picture(demo + name);
            picture.setColorSpace({}); // its numbers alone, as the result keeps them
            QVERIFY(picture.save(path(QStringLiteral("in/") + copy)));
        }
        // The men's faces, marked by hand: each is pixelated.
        const QList<QRect> men = {QRect(150, 85, 136, 161), QRect(340, 65, 151, 186),
                                  QRect(565, 35, 151, 181)};

        QByteArray out;
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert", "-j", "2", "-b", "8", "-f", "png", "-o", "out",
                                 "--name", "{n}-{name}"} +
                         options + QStringList{"in"},
                     &out, &err),
                 0);
        int converted = 0;
        for (const auto &[name, copy] : photos) {
            const QString source = path(QStringLiteral("in/") + copy);
            const auto found = faces::findFaces(source);
            QVERIFY(std::holds_alternative<QList<QRect>>(found));
            const QList<QRect> areas = faces::withFaces(regions, std::get<QList<QRect>>(found));
            if (areas.isEmpty()) {
                QCOMPARE(name, QStringLiteral("grand_canyon_3.jpg"));
                QVERIFY2(err.contains(source.toUtf8() + ": no faces found, skipped\n"),
                         err.constData());
                QVERIFY(!out.contains(copy.toUtf8()));
                continue;
            }
            // {n}: the picture's place among those the batch converts.
            const QString stored = path(QStringLiteral("out/%1-%2").arg(++converted).arg(copy));
            QVERIFY2(out.contains(stored.toUtf8() + '\n'), out.constData());
            const QImage result(stored);
            const QString problem = pixelatedOnlyIn(result, QImage(source), areas);
            QVERIFY2(problem.isEmpty(), qPrintable(copy + QStringLiteral(": ") + problem));
            if (copy == QStringLiteral("1-group.png"))
                for (const QRect &face : men)
                    QVERIFY2(pixelatedOnlyIn(result.copy(face), QImage(source).copy(face),
                                             {QRect(QPoint(), face.size())})
                                 .isEmpty(),
                             "a face is not pixelated");
        }
        QVERIFY2(err.contains(regions.isEmpty() ? "2 converted, 1 skipped\n" : "3 converted\n"),
                 err.constData());
    }

    // -r walks the folders below those given; --keep-structure puts each
    // result into the same folder below the output. Without -r a folder is
    // read one level, as Add Folder reads it.
    void foldersWithTheirSubfolders_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("one level") << QStringList{} << QByteArray("a.png\n");
        QTest::newRow("recursive") << QStringList{"-r"} << QByteArray("a.png\nb.png\nc.png\n");
        QTest::newRow("structure kept") << QStringList{"--recursive", "--keep-structure"}
                                        << QByteArray("a.png\none/b.png\none/two/c.png\n");
    }

    void foldersWithTheirSubfolders()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, printed);
        for (const char *name : {"a.png", "one/b.png", "one/two/c.png"})
            QVERIFY(writePicture(path(QStringLiteral("tree/") + QString::fromLatin1(name)), 8, 6));
        const QString out = path(QStringLiteral("out"));
        QByteArray stdOut;
        QCOMPARE(run(QStringList{"--convert", "-q", "--output", out} + options +
                         QStringList{path(QStringLiteral("tree"))},
                     &stdOut),
                 0);
        // Printed as each is stored, several at once.
        QList<QByteArray> lines = stdOut.replace(out.toUtf8() + '/', "").split('\n');
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines.join('\n') + '\n', '\n' + printed);
    }

    void interruptedLeavesOnlyWholeFiles()
    {
        const QString in = path(QStringLiteral("many"));
        const int count = 8;
        for (int i = 0; i < count; ++i)
            QVERIFY(writePicture(in + QStringLiteral("/p%1.png").arg(i), 1600, 1200));
        const QString out = path(QStringLiteral("some"));
        QProcess process;
        start(process, {"--convert", "--jobs", "1", "--effect", "quadtree", "--output", out, in});
        QVERIFY(process.waitForStarted());
        // Stopped once the first result is out, while the next converts.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine() || process.state() != QProcess::Running,
                                 240000);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        const QStringList results = QDir(out).entryList(QDir::Files);
        QVERIFY(!results.isEmpty());
        QVERIFY(results.size() < count);
        for (const QString &result : results)
            QVERIFY2(pipeline::isWholePng(out + u'/' + result), qPrintable(result));
    }

    // A name may hold anything but "/" and NUL. Standard output keeps one
    // result to a line, quoting a name with a control character as ls
    // quotes it for a shell; standard error, the terminal's progress line
    // too, shows such characters escaped and never hands them to the
    // terminal.
    void controlCharactersInNames_data()
    {
        QTest::addColumn<QByteArray>("name");  // the picture's, as bytes
        QTest::addColumn<QByteArray>("shown"); // on standard error
        QTest::newRow("terminal commands") << QByteArray("\x1b]0;T\x07\x1b[31m red.png")
                                           << QByteArray("\\x1B]0;T\\x07\\x1B[31m red.png");
        QTest::newRow("a line break")
            << QByteArray("two\nlines.png") << QByteArray("two\\x0Alines.png");
        QTest::newRow("a quote, a tab, a byte not UTF-8, a C1 control")
            << QByteArray("it's\t\xE9\xC2\x9B.png") << QByteArray("it's\\x09\\xE9\\xC2\\x9B.png");
    }
    void controlCharactersInNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, shown);
        const QByteArray in = QFile::encodeName(path(QStringLiteral("in")));
        // Qt's own removal passes over names that are not UTF-8.
        const auto cleanUp = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("rm"),
                              {QStringLiteral("-rf"), path(QStringLiteral("in")),
                               path(QStringLiteral("out")), path(QStringLiteral("out2"))});
        });
        QVERIFY(writePicture(path(QStringLiteral("in/plain.png")), 40, 30));
        QCOMPARE(::rename((in + "/plain.png").constData(), (in + '/' + name).constData()), 0);

        // A script's run: the result's line as ls gives it, and back in the
        // shell the very path.
        QByteArray out;
        QByteArray err;
        QCOMPARE(run({"--convert", "--output", "out", path(QStringLiteral("in"))}, &out, &err), 0);
        QProcess ls;
        ls.setWorkingDirectory(path(QStringLiteral("out")));
        ls.start(QStringLiteral("/bin/sh"),
                 {"-c", "LC_ALL=C.UTF-8 exec ls -d --quoting-style=shell-escape \"$PWD\"/*"});
        QVERIFY(ls.waitForFinished());
        QCOMPARE(out, ls.readAllStandardOutput());
        QProcess shell;
        shell.start(QStringLiteral("/bin/bash"), {"-c", "eval \"p=$1\"; printf %s \"$p\"", "bash",
                                                  QString::fromLatin1(out.chopped(1))});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.readAllStandardOutput(),
                 QFile::encodeName(path(QStringLiteral("out"))) + '/' + name);
        QVERIFY2(err.contains(in + '/' + shown + " -> "), err.constData());
        QVERIFY2(!err.contains('\x1b') && !err.contains('\x07') && !err.contains('\t'),
                 err.constData());
        QCOMPARE(err.count('\n'), 3); // the choices, the picture, the summary

        // A person's run: the progress line names the picture, escaped; the
        // only commands the terminal gets are the line's own.
        int status = -1;
        QByteArray terminal =
            runOnTerminal({"--convert", "--output", "out2", path(QStringLiteral("in"))}, &status);
        QCOMPARE(status, 0);
        QVERIFY2(terminal.contains(shown), terminal.constData());
        terminal.replace("\r\x1b[K", "");
        QVERIFY2(!terminal.contains('\x1b') && !terminal.contains('\x07'), terminal.constData());
    }

    // Results kept in a folder of the tree they come from are not read
    // again: a run again converts only new pictures (here none).
    void aDestinationInsideTheTree_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("told") << false;
        QTest::newRow("quiet") << true;
    }
    void aDestinationInsideTheTree()
    {
        QFETCH(bool, quiet);
        for (const char *name : {"a/bar55.png", "b.png"})
            QVERIFY(writePicture(path(QStringLiteral("T/") + QString::fromLatin1(name)), 8, 6));
        const QString anon = path(QStringLiteral("T/anon"));
        QStringList arguments = {
            "--convert", "-r", "--keep-structure",       "--skip-existing", "--name", "{name}_anon",
            "-o",        anon, path(QStringLiteral("T"))};
        if (quiet)
            arguments.insert(1, QStringLiteral("-q"));
        for (const int turn : {1, 2}) {
            QByteArray out;
            QByteArray err;
            QCOMPARE(run(arguments, &out, &err), 0);
            QCOMPARE(out.count('\n'), turn == 1 ? 2 : 0);
            QCOMPARE(err.count("left out"), quiet ? 0 : 1);
            if (!quiet) {
                QVERIFY2(
                    err.contains('\n' + anon.toUtf8() + ": left out, since the results go there\n"),
                    err.constData());
                QVERIFY2(err.endsWith(turn == 1 ? "\n2 converted\n" : "\n0 converted, 2 skipped\n"),
                         err.constData());
            }
        }
        QStringList stored;
        QDirIterator results(anon, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (results.hasNext())
            stored << results.next().mid(anon.size() + 1);
        stored.sort();
        QCOMPARE(stored, (QStringList{"a/bar55_anon.png", "b_anon.png"}));
    }

    // -r takes in nothing through links, to files or folders; a file or a
    // folder it cannot reach (its path past the system's limit) is told
    // with the reason, as the same file named by itself is, and fails the
    // batch.
    void whatAWalkCannotReach_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("onErr"); // ends a line on standard error
        QTest::addColumn<QByteArray>("summary");
        QTest::newRow("a link to a file outside")
            << "link" << 0 << QByteArray() << QByteArray("\n1 converted\n");
        QTest::newRow("a picture past the path limit")
            << "long file" << 1 << QByteArray("xlong.png: File name too long\n")
            << QByteArray("\n1 converted, 1 failed\n");
        QTest::newRow("a folder past the path limit")
            << "long folder" << 1 << QByteArray("xsub: File name too long\n")
            << QByteArray("\n1 converted, 1 failed\n");
    }
    void whatAWalkCannotReach()
    {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QByteArray, onErr);
        QFETCH(QByteArray, summary);
        const QString tree = path(QStringLiteral("tree"));
        QVERIFY(writePicture(tree + QStringLiteral("/inside.png"), 8, 6));
        QVERIFY(writePicture(path(QStringLiteral("outside/secret.png")), 8, 6));
        const auto removeDeep = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), tree});
        });
        if (fixture == QStringLiteral("link")) {
            QVERIFY(QFile::link(path(QStringLiteral("outside/secret.png")),
                                tree + QStringLiteral("/secret.png")));
        } else {
            // Folders of long names down to just short of the limit, made
            // one within the other as no whole path could name them; in the
            // last, a file or a folder whose path passes it.
            constexpr qsizetype Deepest = 4096 - 20;
            int folder = ::open(QFile::encodeName(tree).constData(), O_DIRECTORY | O_RDONLY);
            QVERIFY(folder >= 0);
            for (qsizetype length = QFile::encodeName(tree).size(); length < Deepest;) {
                const QByteArray name(std::min<qsizetype>(200, Deepest - length - 1), 'd');
                QCOMPARE(::mkdirat(folder, name.constData(), 0700), 0);
                const int inner = ::openat(folder, name.constData(), O_DIRECTORY | O_RDONLY);
                ::close(folder);
                QVERIFY((folder = inner) >= 0);
                length += 1 + name.size();
            }
            QByteArray picture;
            QBuffer buffer(&picture);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(photoLike(8, 6).save(&buffer, "png"));
            const QByteArray past(30, 'x');
            QByteArray name = past + "long.png";
            if (fixture == QStringLiteral("long folder")) {
                QCOMPARE(::mkdirat(folder, (past + "sub").constData(), 0700), 0);
                name = past + "sub/in.png";
            }
            const int file = ::openat(folder, name.constData(), O_WRONLY | O_CREAT, 0600);
            ::close(folder);
            QVERIFY(file >= 0);
            QCOMPARE(::write(file, picture.constData(), size_t(picture.size())),
                     ssize_t(picture.size()));
            ::close(file);
        }
        QByteArray out;
        QByteArray err;
        QCOMPARE(run({"--convert", "-r", "-o", path(QStringLiteral("out")), tree}, &out, &err),
                 status);
        QCOMPARE(out, path(QStringLiteral("out/inside.png")).toUtf8() + '\n');
        if (!onErr.isEmpty())
            QVERIFY2(err.contains(onErr), err.constData());
        QVERIFY2(err.endsWith(summary), err.constData());
    }

    // Paths that give no picture at all fail the batch with a word for
    // each, rather than "0 converted" that a script takes for success.
    void pathsWithoutPictures_data()
    {
        QTest::addColumn<QStringList>("files"); // made below the test's folder
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("walked");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("onErr"); // {dir}: the test's folder
        QTest::newRow("pictures in sub-folders only")
            << QStringList{"tree/one/a.png"} << QStringList{"tree"} << false << 1
            << QByteArray("{dir}/tree: no pictures of its own; -r reads its sub-folders\n");
        QTest::newRow("an empty folder") << QStringList{"empty/"} << QStringList{"empty"} << false
                                         << 1 << QByteArray("{dir}/empty: no pictures\n");
        QTest::newRow("an empty tree")
            << QStringList{"tree/one/notes.txt"} << QStringList{"tree"} << true << 1
            << QByteArray("{dir}/tree: no pictures in it or its sub-folders\n");
        QTest::newRow("two empty folders")
            << QStringList{"a/", "b/c/"} << QStringList{"a", "b"} << false << 1
            << QByteArray("{dir}/a: no pictures\n{dir}/b: no pictures of its own; -r reads its "
                          "sub-folders\n0 converted, 2 failed\n");
        // Not a batch without pictures: an empty folder beside them is no
        // mistake.
        QTest::newRow("an empty folder beside a picture")
            << QStringList{"empty/", "a.png"} << QStringList{"empty", "a.png"} << false << 0
            << QByteArray("\n1 converted\n");
    }
    void pathsWithoutPictures()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, given);
        QFETCH(bool, walked);
        QFETCH(int, status);
        QFETCH(QByteArray, onErr);
        for (const QString &file : files) {
            if (file.endsWith(u'/'))
                QVERIFY(QDir().mkpath(path(file)));
            else
                QVERIFY(writePicture(path(file), 8, 6));
        }
        QByteArray err;
        QCOMPARE(run(QStringList{"--convert", "-o", "out"} +
                         (walked ? QStringList{"-r"} : QStringList{}) + given,
                     nullptr, &err),
                 status);
        QVERIFY2(err.contains(onErr.replace("{dir}", m_dir->path().toUtf8())), err.constData());
    }

    // A picture that fails says why in the system's or the decoder's own
    // words, not in a reason that fits every cause.
    void reasonsThatNameTheCause_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("onErr"); // follows the picture's name
        QTest::newRow("a full disk")
            << "full"
            << QByteArray("could not store: the destination cannot be written: No space "
                          "left on device\n");
        QTest::newRow("a read-only file system")
            << "read-only"
            << QByteArray("could not store: the destination cannot be written: "
                          "Read-only file system\n");
        QTest::newRow("a name past 255 bytes")
            << "long name"
            << QByteArray("could not store: the destination cannot be written: "
                          "File name too long\n");
        QTest::newRow("a path past 4096 bytes")
            << "long path"
            << QByteArray("could not store: the destination cannot be written: "
                          "File name too long\n");
        QTest::newRow("a picture too large for any memory")
            << "huge"
            << QByteArray("The picture is too large to open: 100000 x 100000 pixels would take "
                          "38146 MB of memory");
        QTest::newRow("an empty file") << "empty" << QByteArray("The file is empty.\n");
        // libheif's words, without the line break it ends them with.
        QTest::newRow("a HEIC file of an impossible size")
            << "heic"
            << QByteArray("The picture's data cannot be decoded: Memory allocation error: Security "
                          "limit exceeded: Image size 2147418176x64 exceeds the maximum image "
                          "size 32768x32768\n");
    }
    void reasonsThatNameTheCause()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, onErr);
        QString input = path(QStringLiteral("in/p.png"));
        QString out = path(QStringLiteral("out"));
        QStringList options = {"--format", "bmp"};
        QString mount; // a file system of the test's own, mounted as the run starts
        QVERIFY(QDir().mkpath(path(QStringLiteral("in"))) && QDir().mkpath(out));
        if (fixture == QStringLiteral("full")) {
            // Room for the test's empty file, not for the picture.
            mount = QStringLiteral("size=64k ") + out;
            QVERIFY(QDir().mkpath(out));
            QVERIFY(writePicture(input, 320, 240));
        } else if (fixture == QStringLiteral("read-only")) {
            input = path(QStringLiteral("in/sub/p.png"));
            options = QStringList{"-r", "--keep-structure"};
            QVERIFY(QDir().mkpath(out + QStringLiteral("/sub")));
            mount = QStringLiteral("ro ") + out + QStringLiteral("/sub");
            QVERIFY(writePicture(input, 32, 24));
        } else if (fixture == QStringLiteral("long name")) {
            // The name is free; the number a taken one adds passes the limit.
            input = path(QStringLiteral("in/") + QString(251, u'n') + QStringLiteral(".png"));
            QVERIFY(writePicture(input, 32, 24));
            QVERIFY(writeFile(
                out + QStringLiteral("/") + QString(251, u'n') + QStringLiteral(".png"), "mine"));
            options = QStringList{};
        } else if (fixture == QStringLiteral("long path")) {
            // Made as the batch starts, just short of the limit.
            while (out.size() < 3950)
                out += u'/' + QString(std::min<qsizetype>(200, 3950 - out.size() - 1), u'o');
            input = path(QStringLiteral("in/") + QString(200, u'n') + QStringLiteral(".png"));
            QVERIFY(writePicture(input, 32, 24));
            options = QStringList{};
        } else if (fixture == QStringLiteral("huge")) {
            input = path(QStringLiteral("in/huge.bmp"));
            QVERIFY(writeFile(input, bmpHeader(100000, 100000) + QByteArray(4096, '\0')));
        } else if (fixture == QStringLiteral("empty")) {
            QVERIFY(writeFile(input, {}));
        } else {
            input = path(QStringLiteral("in/wide.heic"));
            QVERIFY(writeHeif(input, photoLike(64, 48)).isEmpty());
            // The width its headers give, 64, becomes 0x7FFF0040.
            QByteArray heic = readFile(input);
            const qsizetype size = heic.indexOf("ispe") + 8;
            QVERIFY(size > 8);
            heic[size] = '\x7F';
            heic[size + 1] = '\xFF';
            QVERIFY(writeFile(input, heic));
        }
        const QStringList arguments =
            QStringList{"--convert", "-o", out} + options + QStringList{path(QStringLiteral("in"))};
        QByteArray err;
        if (mount.isEmpty()) {
            QCOMPARE(run(arguments, nullptr, &err), 1);
        } else {
            // In a mount namespace of its own, which takes the mount away
            // with it; no superuser needed where user namespaces are allowed.
            QProcess process;
            const QStringList mountOptions = mount.split(u' ');
            start(process,
                  QStringList{"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                              "mount -t tmpfs -o \"$1\" tessaloom-test \"$2\" || exit 99; "
                              "shift 2; exec \"$@\"",
                              "sh", mountOptions.at(0), mountOptions.at(1), m_program} +
                      arguments,
                  {}, QStringLiteral("/usr/bin/unshare"));
            QVERIFY(process.waitForFinished(240000));
            err = process.readAllStandardError();
            if (process.exitCode() == 99 || err.startsWith("unshare: "))
                QSKIP("no file system of the test's own can be mounted here");
            QCOMPARE(process.exitCode(), 1);
        }
        const QByteArray name = platform::displayPath(input).toUtf8();
        QVERIFY2(err.contains('\n' + name + ": " + onErr), err.constData());
        QVERIFY2(err.endsWith("\n0 converted, 1 failed\n"), err.constData());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_tempFolder; // TMPDIR; none: "tmp" in the test's folder
};

QTEST_GUILESS_MAIN(BatchCommandTest)
#include "tst_batchcommand.moc"
