#include "consolebatch.h"

#include "cli/batchcommand.h"
#include "identity/identity.h"
#include "imagelist/foldertree.h"
#include "imagelist/imagefiles.h"
#include "pipeline/areas.h"
#include "pipeline/batchfolders.h"
#include "pipeline/outputformats.h"
#include "pipeline/privatefolder.h"
#include "platform/filenames.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/oserror.h"
#include "platform/quitsignals.h"
#include "platform/translations.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

// False with errno set when the text did not all get out: a full disk, a
// reader that went away.
bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = platform::encodeNativePath(text);
    const size_t size = static_cast<size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

// Standard output for --help and --version: 0 when all of it got out.
int writeOut(const QString &program, const QString &text)
{
    if (write(stdout, text))
        return 0;
    //: %1 is the program's name, %2 the system's reason.
    write(stderr, QCoreApplication::translate("cli::ConsoleBatch", "%1: write error: %2")
                          .arg(program, platform::systemErrorMessage(errno)) +
                      QLatin1Char('\n'));
    return 1;
}

} // namespace

NamedInputs namedPictures(const QStringList &paths, bool walkTree, const QString &destination)
{
    NamedInputs inputs;
    QList<NamedPicture> &pictures = inputs.pictures;
    // A name no link could be made for is refused when its turn comes.
    const auto add = [&pictures](const platform::FileName &name, const QString &folder = {}) {
        pictures.append({name.shown(), name,
                         name.isOpenable() ? QString() : imagelist::refusalReason(name), folder});
    };
    QList<platform::FileName> folders; // given, to be told of when they give nothing
    for (const QString &path : paths) {
        // QFileInfo takes "" for the working folder; the user named nothing.
        if (path.isEmpty()) {
            pictures.append(
                {QStringLiteral("''"),
                 {},
                 QCoreApplication::translate("cli::ConsoleBatch", "the name is empty")});
            continue;
        }
        const platform::FileName given(path);
        if (walkTree && QFileInfo(given.openable()).isDir()) {
            folders << given;
            const imagelist::FolderTree tree = imagelist::walkFolderTree(given, destination);
            for (const auto &[folder, reason] : tree.unreadable)
                pictures.append({folder, {}, reason});
            for (const imagelist::TreePicture &picture : tree.pictures)
                add(picture.name, picture.folder);
            //: A note before a batch with -r; %1 is the output folder, which lies
            //: in a folder given and is not read, so that results are not
            //: converted again.
            const QString note = QCoreApplication::translate(
                "cli::ConsoleBatch", "%1: left out, since the results go there");
            if (!tree.leftOut.isEmpty() && !inputs.notes.contains(note.arg(tree.leftOut)))
                inputs.notes << note.arg(tree.leftOut);
            continue;
        }
        if (QFileInfo(given.openable()).isDir()) {
            folders << given;
            for (const platform::FileName &file : imagelist::folderImageFiles(given))
                add(file);
            continue;
        }
        if (!imagelist::isImageFile(path)) {
            pictures.append({given.shown(), given,
                             QFileInfo::exists(given.openable())
                                 ? QCoreApplication::translate(
                                       "cli::ConsoleBatch",
                                       "not a PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC or AVIF file")
                                 : imagelist::refusalReason(given)});
            continue;
        }
        add(given);
    }
    // "0 converted" would read as success to a script.
    if (pictures.isEmpty()) {
        for (const platform::FileName &folder : std::as_const(folders)) {
            const QString reason =
                walkTree ? QCoreApplication::translate("cli::ConsoleBatch",
                                                       "no pictures in it or its sub-folders")
                : imagelist::hasSubfolders(folder)
                    //: Why a folder given without -r gave nothing to convert.
                    ? QCoreApplication::translate(
                          "cli::ConsoleBatch", "no pictures of its own; -r reads its sub-folders")
                    : QCoreApplication::translate("cli::ConsoleBatch", "no pictures");
            pictures.append({folder.shown(), {}, reason});
        }
    }
    return inputs;
}

ConsoleBatch::ConsoleBatch(const ConsoleBatchSetup &setup, std::FILE *out, std::FILE *err,
                           QObject *parent)
    : QObject(parent), m_setup(setup), m_out(out), m_err(err)
{
    connect(&m_batch, &pipeline::Batch::imageStarted, this, &ConsoleBatch::imageStarted);
    connect(&m_batch, &pipeline::Batch::imageFinished, this, &ConsoleBatch::imageFinished);
    connect(&m_batch, &pipeline::Batch::finished, this, &ConsoleBatch::batchFinished);
    connect(&m_search, &faces::FaceSearch::found, this,
            [this](int searched, const QList<QRect> &found) {
                facesKnown(searched, {found, {}});
            });
    connect(&m_search, &faces::FaceSearch::failed, this,
            [this](int searched, const QString &reason) {
                facesKnown(searched, {{}, reason});
            });
    // From now on an empty answer of nextImage() ends the batch.
    connect(&m_search, &faces::FaceSearch::finished, &m_batch,
            [this] { m_batch.setMoreToCome(false); });
}

void ConsoleBatch::start(const NamedInputs &inputs)
{
    if (!m_setup.quiet) {
        for (const QString &note : inputs.notes)
            say(note);
    }
    m_pictures = inputs.pictures;
    m_batch.setParallel(m_setup.jobs, platform::availableMemory());
    QStringList paths;
    if (m_setup.faces) {
        m_faces.resize(m_pictures.size());
        for (qsizetype number = 0; number < m_pictures.size(); ++number) {
            if (!m_pictures.at(number).refusal.isEmpty())
                continue;
            m_searched << number;
            paths << m_pictures.at(number).name.openable();
        }
    }
    // The batch waits for the faces of the picture whose turn it is, while
    // those before it convert.
    m_batch.setMoreToCome(!paths.isEmpty());
    m_batch.start(m_setup.toolFolder, m_setup.tempFolder, [this] { return nextImage(); });
    if (!paths.isEmpty())
        m_search.start(paths);
}

void ConsoleBatch::stop()
{
    // The batch first: the search's end would have it ask for more.
    m_batch.stop();
    m_search.cancel();
}

void ConsoleBatch::facesKnown(int searched, const faces::PictureFaces &outcome)
{
    m_faces[m_searched.at(searched)] = outcome;
    m_batch.imagesReady();
}

std::variant<QList<QRect>, QString> ConsoleBatch::areasOf(qsizetype number, QSize size) const
{
    QList<QRect> areas;
    for (const Region &region : m_setup.regions) {
        const QRect area = region.onPicture(size);
        // Not pixelating what the user asked to hide, and storing the
        // picture all the same, would be worse than failing it.
        if (const QString problem = pipeline::Areas::problem(area, size); !problem.isEmpty())
            //: %1 is the region as given with --region, %2 why it cannot be
            //: pixelated on this picture.
            return tr("the region %1: %2").arg(region.given, problem);
        areas << area;
    }
    if (!m_setup.faces)
        return areas;
    const faces::PictureFaces &found = *m_faces.at(number);
    if (!found.error.isEmpty())
        return found.error;
    return faces::withFaces(areas, found.faces);
}

std::optional<pipeline::BatchImage> ConsoleBatch::nextImage()
{
    // A picture's headers are read when its turn comes: what cannot be
    // converted is said in its place in the order, and nothing is decoded
    // twice (the tool decodes it).
    while (m_next < m_pictures.size()) {
        const qsizetype number = m_next;
        const NamedPicture &picture = m_pictures.at(number);
        // Its turn comes again once its faces are known.
        if (m_setup.faces && picture.refusal.isEmpty() && !m_faces.at(number)) {
            if (m_setup.terminal && !m_setup.quiet && m_searchShown != number) {
                m_searchShown = number;
                //: Progress while the batch waits for a picture's faces; %1
                //: is its name.
                progress(tr("%1: finding faces").arg(picture.shown));
            }
            return std::nullopt;
        }
        ++m_next;
        if (!picture.refusal.isEmpty()) {
            failed(picture, picture.refusal);
            continue;
        }
        const std::variant<imagelist::ImageFacts, QString> probed =
            imagelist::probeImage(picture.name.openable());
        if (const QString *refusal = std::get_if<QString>(&probed)) {
            failed(picture, *refusal);
            continue;
        }
        const auto &facts = std::get<imagelist::ImageFacts>(probed);
        const std::variant<QList<QRect>, QString> areas = areasOf(number, facts.size);
        if (const QString *refusal = std::get_if<QString>(&areas)) {
            failed(picture, *refusal);
            continue;
        }
        // Faces asked for and none found: storing the picture as it is
        // would show what was to be hidden.
        if (m_setup.faces && std::get<QList<QRect>>(areas).isEmpty()) {
            skippedFaceless(picture);
            continue;
        }
        m_taken.append(number);
        return pipeline::BatchImage{
            .input = picture.name,
            .destination = m_setup.destination,
            .format = m_setup.format,
            .effect = m_setup.effect,
            .scale = m_setup.scale,
            .size = facts.size,
            .damaged = facts.endsEarly,
            .quality = m_setup.quality,
            .keepsCameraInformation = m_setup.keepMetadata,
            .subfolder = m_setup.keepStructure ? picture.folder : QString(),
            .namePattern = m_setup.namePattern,
            .takenNames =
                m_setup.skipExisting ? pipeline::TakenNames::Skip : pipeline::TakenNames::AddNumber,
            .blockSize = m_setup.blockSize,
            .areas = std::get<QList<QRect>>(areas),
        };
    }
    return std::nullopt;
}

void ConsoleBatch::imageStarted(int index, const platform::FileName &)
{
    if (m_setup.terminal && !m_setup.quiet)
        progress(m_pictures.at(m_taken.at(index)).shown);
}

void ConsoleBatch::imageFinished(int index, const pipeline::ConversionResult &result)
{
    const NamedPicture &picture = m_pictures.at(m_taken.at(index));
    if (result.stopped)
        return;
    if (result.skipped) {
        // Asked for: said as progress is, not as a failure.
        ++m_done;
        clearLine();
        if (!m_setup.quiet)
            say(QStringLiteral("%1: %2").arg(picture.shown, result.failure));
        return;
    }
    if (!result.stored)
        return failed(picture, result.failure);
    ++m_done;
    if (m_outputError != 0)
        return;  // stored before the stop took hold; nobody reads on
    clearLine(); // standard output may be the same terminal
    // Standard output is for scripts: the path as the file system has it,
    // odd bytes and all, one to a line; a name that holds a line break or
    // another control character quoted as ls quotes it for a shell. What a
    // person reads shows such bytes escaped.
    const QString storedAs = platform::displayPath(result.storedAs);
    if (!write(m_out, platform::shellQuotedPath(result.storedAs) + QLatin1Char('\n')))
        return outputFailed(errno);
    if (!m_setup.terminal && !m_setup.quiet)
        progress(picture.shown + QStringLiteral(" -> ") + storedAs);
}

void ConsoleBatch::skippedFaceless(const NamedPicture &picture)
{
    ++m_done;
    ++m_faceless;
    clearLine();
    if (!m_setup.quiet)
        //: A picture skipped under --faces; %1 is its name.
        say(tr("%1: no faces found, skipped").arg(picture.shown));
}

void ConsoleBatch::failed(const NamedPicture &picture, const QString &reason)
{
    ++m_done;
    ++m_failed;
    clearLine();
    say(QStringLiteral("%1: %2").arg(picture.shown, reason));
}

void ConsoleBatch::outputFailed(int error)
{
    // A result nobody learns of is as good as lost: no more are made.
    m_outputError = error;
    stop();
    // A reader that had enough (head) closes the pipe; that is no mistake
    // to report.
    if (error == EPIPE)
        return;
    clearLine();
    //: %1 is the program's name, %2 the system's reason.
    say(tr("%1: write error: %2").arg(m_setup.program, platform::systemErrorMessage(error)));
}

void ConsoleBatch::clearLine()
{
    if (m_lineOpen)
        write(m_err, QStringLiteral("\r\x1b[K"));
    m_lineOpen = false;
}

void ConsoleBatch::progress(const QString &line)
{
    const QString counted = QStringLiteral("[%1/%2] %3")
                                .arg(m_done + (m_setup.terminal ? 1 : 0))
                                .arg(m_pictures.size())
                                .arg(line);
    if (m_setup.terminal) {
        write(m_err, QStringLiteral("\r\x1b[K") + platform::visibleText(counted));
        m_lineOpen = true;
    } else {
        say(counted);
    }
}

void ConsoleBatch::say(const QString &line)
{
    // Names and the tool's words may hold anything: a terminal must not
    // take them as commands, nor a line break split a message.
    write(m_err, platform::visibleText(line) + QLatin1Char('\n'));
}

void ConsoleBatch::batchFinished(int stored, int, bool stopped)
{
    clearLine();
    if (m_outputError != 0)
        return Q_EMIT finished(m_outputError == EPIPE ? 128 + SIGPIPE : 1);
    if (!m_setup.quiet)
        say(pipeline::batchSummary(stored, m_failed, stopped, m_batch.storedFromDamaged(),
                                   m_batch.skipped() + m_faceless));
    Q_EMIT finished(stopped ? 130 : m_failed > 0 ? 1 : 0);
}

namespace {

// Where each choice of a batch came from.
enum class Origin
{
    Option,   // the command line
    Settings, // the window's settings.ini
    Default,  // neither: the program's own
};

// A batch asked to be quiet hears nothing from Qt's decoders ("Corrupt
// JPEG data"): each failure is said with its reason all the same.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", context.category ? context.category : "default",
                     qUtf8Printable(message));
}

// One line of what the batch will do, each choice followed by where it came
// from, so that a script's run never takes the window's last choices unseen.
QString choicesLine(const ConsoleBatchSetup &setup, const QList<Origin> &origins,
                    const QStringList &options, const QString &settingsFile)
{
    bool fromSettings = false; // a choice shown came from settings.ini
    const auto from = [&](qsizetype choice) {
        switch (origins.at(choice)) {
        case Origin::Option:
            return QStringLiteral(" (%1)").arg(options.at(choice));
        case Origin::Settings:
            fromSettings = true;
            return QStringLiteral(" (settings.ini)");
        case Origin::Default:
            break;
        }
        //: How a choice that no option and no setting made is marked.
        return QCoreApplication::translate("cli::ConsoleBatch", " (default)");
    };
    const pipeline::OutputFormat *format = pipeline::findOutputFormat(setup.format);
    QStringList parts;
    //: The choices line: %1 is "simple" or "quadtree", as the option takes it.
    parts << QCoreApplication::translate("cli::ConsoleBatch", "effect %1")
                     .arg(setup.effect == pipeline::Effect::Quadtree ? QStringLiteral("quadtree")
                                                                     : QStringLiteral("simple")) +
                 from(0);
    parts << (setup.blockSize > 0
                  ? QCoreApplication::translate("cli::ConsoleBatch", "blocks of %1 px")
                        .arg(setup.blockSize)
                  : QCoreApplication::translate("cli::ConsoleBatch", "scale %1").arg(setup.scale)) +
                 from(1);
    parts << QCoreApplication::translate("cli::ConsoleBatch", "format %1").arg(setup.format) +
                 from(2);
    if (format && format->takesQuality)
        parts << QCoreApplication::translate("cli::ConsoleBatch", "quality %1").arg(setup.quality) +
                     from(3);
    parts << QCoreApplication::translate("cli::ConsoleBatch", "output %1")
                     .arg(platform::displayPath(setup.destination)) +
                 from(4);
    if (setup.keepMetadata)
        parts << QCoreApplication::translate("cli::ConsoleBatch",
                                             "keeping the date, camera and copyright") +
                     from(5);
    QStringList regions;
    for (const Region &region : setup.regions)
        regions << region.given;
    if (!regions.isEmpty())
        //: The choices line: %1 is the parts of every picture to pixelate,
        //: as given ("0,0,100,50 10%,20%,30%,15%").
        parts << (regions.size() == 1
                      ? QCoreApplication::translate("cli::ConsoleBatch", "region %1")
                      : QCoreApplication::translate("cli::ConsoleBatch", "regions %1"))
                         .arg(regions.join(QLatin1Char(' '))) +
                     QStringLiteral(" (--region)");
    if (setup.faces)
        //: The choices line: only the faces found are pixelated.
        parts << QCoreApplication::translate("cli::ConsoleBatch", "faces") +
                     QStringLiteral(" (--faces)");
    QString line = setup.program + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    if (fromSettings)
        line += QStringLiteral("; settings.ini: ") + platform::displayPath(settingsFile);
    return line + QLatin1Char('\n');
}

} // namespace

int runBatchCommand(const BatchCommand &command, int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The usage and the messages in the terminal's language, as the window.
    platform::installTranslations(application);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    switch (command.action) {
    case BatchCommand::Action::Help:
        return writeOut(program, batchUsage(program));
    case BatchCommand::Action::Usage:
        // The mistake, and where to read more: the usage itself would bury it.
        write(stderr, QStringLiteral("%1: %2\n%3\n")
                          .arg(program, command.error.toString(), helpHint(program)));
        return 2;
    case BatchCommand::Action::Version: {
        const identity::Identity self =
            identity::readIdentity(QCoreApplication::applicationFilePath());
        return writeOut(program, QStringLiteral("Tessaloom %1\n").arg(self.version));
    }
    case BatchCommand::Action::Window:
    case BatchCommand::Action::Convert:
        break;
    }
    if (command.quiet)
        qInstallMessageHandler(quietMessages);

    // The window's choices, read as the window reads them and never
    // written back.
    const identity::Identity self = identity::readIdentity(QCoreApplication::applicationFilePath());
    const settings::WindowSettings stored(settings::chooseSettingsFolder(
        platform::applicationFolder(), self.companyName, self.productName));
    ConsoleBatchSetup setup;
    setup.toolFolder = QDir(platform::applicationFolder()).filePath(QStringLiteral("gmic"));
    const QString tool = pipeline::toolProgram(setup.toolFolder);
    if (!QFileInfo::exists(tool)) {
        //: %1 is the program's name, %2 the tool's path.
        write(stderr,
              QCoreApplication::translate("cli::ConsoleBatch", "%1: the tool is missing: %2")
                      .arg(program, tool) +
                  QLatin1Char('\n'));
        return 1;
    }
    // An option's folder is taken from where the command runs; the stored
    // one as the window takes it.
    const auto fail = [&program](const QString &reason) {
        write(stderr, QStringLiteral("%1: %2\n").arg(program, reason));
        return 1;
    };
    const auto origin = [](bool option) { return option ? Origin::Option : Origin::Settings; };
    // Effect, scale or blocks, format, quality, output, metadata: the
    // choices line's order.
    QList<Origin> origins(6, Origin::Settings);
    if (!command.output.isEmpty()) {
        setup.destination = QDir::cleanPath(QDir::current().absoluteFilePath(command.output));
        origins[4] = Origin::Option;
    } else {
        const QString destination = stored.destination();
        const pipeline::BatchFolders::Typed typed = pipeline::BatchFolders::typedDestination(
            destination.isEmpty() ? platform::desktopFolder() : destination);
        if (!typed.refusal.isEmpty())
            return fail(typed.refusal);
        setup.destination = typed.folder;
        origins[4] = destination.isEmpty() ? Origin::Default : Origin::Settings;
    }
    // The stored choices are read as the window reads them: a format only
    // as the window lists it, a quality only within its range.
    const QString storedFormat = stored.format();
    setup.format = command.format.value_or(pipeline::outputFormatNames().contains(storedFormat)
                                               ? storedFormat
                                               : QStringLiteral("PNG"));
    origins[2] = origin(command.format.has_value());
    setup.quality = command.quality.value_or(stored.quality());
    origins[3] = origin(command.quality.has_value());
    setup.effect = command.effect.value_or(pipeline::Effect::Simple);
    origins[0] = command.effect ? Origin::Option : Origin::Default;
    setup.scale = command.scale.value_or(std::clamp(stored.scale(), 1, 100));
    // The window's blocks in pixels, unless a scale is given.
    setup.blockSize = command.block.value_or(
        command.scale ? 0 : std::min(stored.blockSize(), pipeline::MaxBlockSize));
    origins[1] = origin(command.scale || command.block);
    setup.jobs = command.jobs > 0 ? command.jobs : stored.parallel();
    setup.quiet = command.quiet;
    setup.keepMetadata = command.keepMetadata || stored.keepsCameraInformation();
    origins[5] = origin(command.keepMetadata);
    setup.keepStructure = command.keepStructure;
    // An option's pattern was checked with the arguments; a stored one is
    // checked as the window checks it.
    setup.namePattern = command.namePattern.value_or(stored.namePattern());
    if (const QString problem = pipeline::OutputNames::problem(setup.namePattern);
        !problem.isEmpty())
        //: %1 is the pattern, %2 the settings file, %3 why it cannot be used.
        return fail(QCoreApplication::translate("cli::ConsoleBatch",
                                                "the name pattern \"%1\" in %2 cannot name "
                                                "results: %3")
                        .arg(setup.namePattern, stored.fileName(), problem));
    setup.skipExisting = command.skipExisting || stored.skipsTakenNames();
    setup.regions = command.regions;
    setup.faces = command.faces;
    setup.terminal = ::isatty(STDERR_FILENO) == 1;
    setup.program = program;
    // A reader that goes away shows as a failed write, so the batch stops
    // and its private folder goes with it, rather than the signal ending
    // the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);

    pipeline::PrivateFolder::removeLeftovers();
    // The same check as the window's, before any picture is read.
    const pipeline::PrivateFolder temp;
    if (const QString problem = pipeline::BatchFolders::problem(setup.destination, temp);
        !problem.isEmpty())
        return fail(problem);
    setup.tempFolder = temp.path();
    if (!setup.quiet)
        write(stderr, choicesLine(setup, origins,
                                  {QStringLiteral("--effect"),
                                   setup.blockSize > 0 ? QStringLiteral("--block")
                                                       : QStringLiteral("--scale"),
                                   QStringLiteral("--format"), QStringLiteral("--quality"),
                                   QStringLiteral("--output"), QStringLiteral("--keep-metadata")},
                                  stored.fileName()));

    platform::QuitSignals quitSignals;
    ConsoleBatch batch(setup, stdout, stderr);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &batch,
                     &ConsoleBatch::stop);
    QObject::connect(&batch, &ConsoleBatch::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // An empty argument stays, to be reported: a script's unset variable.
    QStringList paths;
    for (const QString &input : command.inputs)
        paths << (input.isEmpty() ? input
                                  : QDir::cleanPath(QDir::current().absoluteFilePath(input)));
    batch.start(namedPictures(paths, command.recursive, setup.destination));
    return QCoreApplication::exec();
}

} // namespace cli
