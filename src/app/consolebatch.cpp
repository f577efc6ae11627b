#include "consolebatch.h"

#include "app/batchcommand.h"
#include "app/commandline.h"
#include "app/settings.h"
#include "app/translations.h"
#include "identity/identity.h"
#include "imagelist/foldertree.h"
#include "imagelist/imagefiles.h"
#include "pipeline/batchfolders.h"
#include "pipeline/privatefolder.h"
#include "platform/filenames.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/oserror.h"
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace app {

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
    write(stderr, QCoreApplication::translate("app::ConsoleBatch", "%1: write error: %2")
                          .arg(program, platform::systemErrorMessage(errno)) +
                      QLatin1Char('\n'));
    return 1;
}

} // namespace

QList<NamedPicture> namedPictures(const QStringList &paths, bool walkTree)
{
    QList<NamedPicture> pictures;
    // A name no link could be made for is refused when its turn comes.
    const auto add = [&pictures](const platform::FileName &name, const QString &folder = {}) {
        pictures.append({name.shown(), name,
                         name.isOpenable() ? QString() : imagelist::refusalReason(name), folder});
    };
    for (const QString &path : paths) {
        // QFileInfo takes "" for the working folder; the user named nothing.
        if (path.isEmpty()) {
            pictures.append(
                {QStringLiteral("''"),
                 {},
                 QCoreApplication::translate("app::ConsoleBatch", "the name is empty")});
            continue;
        }
        const platform::FileName given(path);
        if (walkTree && QFileInfo(given.openable()).isDir()) {
            const imagelist::FolderTree tree = imagelist::walkFolderTree(given);
            for (const auto &[folder, reason] : tree.unreadable)
                pictures.append({folder, {}, reason});
            for (const imagelist::TreePicture &picture : tree.pictures)
                add(picture.name, picture.folder);
            continue;
        }
        if (QFileInfo(given.openable()).isDir()) {
            for (const platform::FileName &file : imagelist::folderImageFiles(given))
                add(file);
            continue;
        }
        if (!imagelist::isImageFile(path)) {
            pictures.append({given.shown(), given,
                             QFileInfo::exists(given.openable())
                                 ? QCoreApplication::translate(
                                       "app::ConsoleBatch",
                                       "not a PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC or AVIF file")
                                 : imagelist::refusalReason(given)});
            continue;
        }
        add(given);
    }
    return pictures;
}

ConsoleBatch::ConsoleBatch(const ConsoleBatchSetup &setup, std::FILE *out, std::FILE *err,
                           QObject *parent)
    : QObject(parent), m_setup(setup), m_out(out), m_err(err)
{
    connect(&m_batch, &pipeline::Batch::imageStarted, this, &ConsoleBatch::imageStarted);
    connect(&m_batch, &pipeline::Batch::imageFinished, this, &ConsoleBatch::imageFinished);
    connect(&m_batch, &pipeline::Batch::finished, this, &ConsoleBatch::batchFinished);
}

void ConsoleBatch::start(const QList<NamedPicture> &pictures)
{
    m_pictures = pictures;
    m_batch.setParallel(m_setup.jobs, platform::availableMemory());
    m_batch.start(m_setup.toolFolder, m_setup.tempFolder, [this] { return nextImage(); });
}

void ConsoleBatch::stop()
{
    m_batch.stop();
}

std::optional<pipeline::BatchImage> ConsoleBatch::nextImage()
{
    // A picture's headers are read when its turn comes: what cannot be
    // converted is said in its place in the order, and nothing is decoded
    // twice (the tool decodes it).
    while (m_next < m_pictures.size()) {
        const qsizetype number = m_next++;
        const NamedPicture &picture = m_pictures.at(number);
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
            write(m_err, QStringLiteral("%1: %2\n").arg(picture.shown, result.failure));
        return;
    }
    if (!result.stored)
        return failed(picture, result.failure);
    ++m_done;
    if (m_outputError != 0)
        return;  // stored before the stop took hold; nobody reads on
    clearLine(); // standard output may be the same terminal
    // Standard output is for scripts: the path as the file system has it,
    // odd bytes and all. What a person reads shows bytes that are not UTF-8
    // escaped, as ls shows them.
    const QString storedAs = platform::displayPath(result.storedAs);
    if (!write(m_out, result.storedAs + QLatin1Char('\n')))
        return outputFailed(errno);
    if (!m_setup.terminal && !m_setup.quiet)
        progress(picture.shown + QStringLiteral(" -> ") + storedAs);
}

void ConsoleBatch::failed(const NamedPicture &picture, const QString &reason)
{
    ++m_done;
    ++m_failed;
    clearLine();
    write(m_err, QStringLiteral("%1: %2\n").arg(picture.shown, reason));
}

void ConsoleBatch::outputFailed(int error)
{
    // A result nobody learns of is as good as lost: no more are made.
    m_outputError = error;
    m_batch.stop();
    // A reader that had enough (head) closes the pipe; that is no mistake
    // to report.
    if (error == EPIPE)
        return;
    clearLine();
    //: %1 is the program's name, %2 the system's reason.
    write(m_err,
          tr("%1: write error: %2").arg(m_setup.program, platform::systemErrorMessage(error)) +
              QLatin1Char('\n'));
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
        write(m_err, QStringLiteral("\r\x1b[K") + counted);
        m_lineOpen = true;
    } else {
        write(m_err, counted + QLatin1Char('\n'));
    }
}

void ConsoleBatch::batchFinished(int stored, int, bool stopped)
{
    clearLine();
    if (m_outputError != 0)
        return Q_EMIT finished(m_outputError == EPIPE ? 128 + SIGPIPE : 1);
    if (!m_setup.quiet)
        write(m_err, pipeline::batchSummary(stored, m_failed, stopped, m_batch.storedFromDamaged(),
                                            m_batch.skipped()) +
                         QLatin1Char('\n'));
    Q_EMIT finished(stopped ? 130 : m_failed > 0 ? 1 : 0);
}

int runBatchCommand(const BatchCommand &command, int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The usage and the messages in the terminal's language, as the window.
    installTranslations(application);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    switch (command.action) {
    case BatchCommand::Action::Help:
        return writeOut(program, batchUsage(program));
    case BatchCommand::Action::Usage:
        write(stderr, QStringLiteral("%1: %2\n\n").arg(program, command.error.toString()) +
                          batchUsage(program));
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

    // The window's choices, read as the window reads them and never
    // written back.
    const identity::Identity self = identity::readIdentity(QCoreApplication::applicationFilePath());
    const WindowSettings settings(
        chooseSettingsFolder(platform::applicationFolder(), self.companyName, self.productName));
    ConsoleBatchSetup setup;
    setup.toolFolder = QDir(platform::applicationFolder()).filePath(QStringLiteral("gmic"));
    const QString tool = pipeline::toolProgram(setup.toolFolder);
    if (!QFileInfo::exists(tool)) {
        //: %1 is the program's name, %2 the tool's path.
        write(stderr,
              QCoreApplication::translate("app::ConsoleBatch", "%1: the tool is missing: %2")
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
    if (!command.output.isEmpty()) {
        setup.destination = QDir::cleanPath(QDir::current().absoluteFilePath(command.output));
    } else {
        const QString stored = settings.destination();
        const pipeline::BatchFolders::Typed typed = pipeline::BatchFolders::typedDestination(
            stored.isEmpty() ? platform::desktopFolder() : stored);
        if (!typed.refusal.isEmpty())
            return fail(typed.refusal);
        setup.destination = typed.folder;
    }
    // The stored choices are read as the window reads them: a format only
    // as the window lists it, a quality only within its range.
    const QString storedFormat = settings.format();
    setup.format = command.format.value_or(
        outputFormats().contains(storedFormat) ? storedFormat : QStringLiteral("PNG"));
    setup.quality = command.quality.value_or(settings.quality());
    setup.effect = command.effect.value_or(pipeline::Effect::Simple);
    setup.scale = command.scale.value_or(std::clamp(settings.scale(), 1, 100));
    // The window's blocks in pixels, unless a scale is given.
    setup.blockSize = command.block.value_or(
        command.scale ? 0 : std::min(settings.blockSize(), pipeline::MaxBlockSize));
    setup.jobs = command.jobs > 0 ? command.jobs : settings.parallel();
    setup.quiet = command.quiet;
    setup.keepMetadata = command.keepMetadata || settings.keepsCameraInformation();
    setup.keepStructure = command.keepStructure;
    // An option's pattern was checked with the arguments; a stored one is
    // checked as the window checks it.
    setup.namePattern = command.namePattern.value_or(settings.namePattern());
    if (const QString problem = pipeline::OutputNames::problem(setup.namePattern);
        !problem.isEmpty())
        //: %1 is the pattern, %2 the settings file, %3 why it cannot be used.
        return fail(QCoreApplication::translate("app::ConsoleBatch",
                                                "the name pattern \"%1\" in %2 cannot name "
                                                "results: %3")
                        .arg(setup.namePattern, settings.fileName(), problem));
    setup.skipExisting = command.skipExisting || settings.skipsTakenNames();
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

    platform::QuitSignals quitSignals;
    ConsoleBatch batch(setup, stdout, stderr);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &batch,
                     &ConsoleBatch::stop);
    QObject::connect(&batch, &ConsoleBatch::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // An empty argument stays, to be reported: a script's unset variable.
    QStringList paths;
    for (const QString &input : command.inputs)
        paths << (input.isEmpty() ? input : commandLinePaths({QString(), input}).constFirst());
    batch.start(namedPictures(paths, command.recursive));
    return QCoreApplication::exec();
}

} // namespace app
