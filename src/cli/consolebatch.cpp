#include "consolebatch.h"

#include "cli/batchcommand.h"
#include "cli/choicesline.h"
#include "cli/consolechoices.h"
#include "identity/identity.h"
#include "imagelist/imagefiles.h"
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
#include <optional>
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
    if (m_setup.choices.faces) {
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

std::variant<QList<QRect>, QString> ConsoleBatch::withFacesOf(qsizetype number,
                                                              const QList<QRect> &areas) const
{
    if (!m_setup.choices.faces)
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
        if (m_setup.choices.faces && picture.refusal.isEmpty() && !m_faces.at(number)) {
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
        std::variant<pipeline::BatchImage, pipeline::RegionMisfit> made = pipeline::makeBatchImage(
            m_setup.choices, {picture.name, facts.size, facts.endsEarly, picture.folder},
            m_setup.destination);
        if (const auto *misfit = std::get_if<pipeline::RegionMisfit>(&made)) {
            // Not pixelating what the user asked to hide, and storing the
            // picture all the same, would be worse than failing it.
            //: %1 is the region as given with --region, %2 why it cannot be
            //: pixelated on this picture.
            failed(picture, tr("the region %1: %2").arg(misfit->given, misfit->problem));
            continue;
        }
        auto &image = std::get<pipeline::BatchImage>(made);
        const std::variant<QList<QRect>, QString> areas = withFacesOf(number, image.areas);
        if (const QString *refusal = std::get_if<QString>(&areas)) {
            failed(picture, *refusal);
            continue;
        }
        image.areas = std::get<QList<QRect>>(areas);
        // Faces asked for and none found: storing the picture as it is
        // would show what was to be hidden.
        if (m_setup.choices.faces && image.areas.isEmpty()) {
            skippedFaceless(picture);
            continue;
        }
        m_taken.append(number);
        return image;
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

// A batch asked to be quiet hears nothing from Qt's decoders ("Corrupt
// JPEG data"): each failure is said with its reason all the same.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", context.category ? context.category : "default",
                     qUtf8Printable(message));
}

// Answers what is no batch: the usage, a mistake, the version. None for a
// batch.
std::optional<int> answerWithoutBatch(const BatchCommand &command, const QString &program)
{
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
    return std::nullopt;
}

// Runs the batch to its end; gives the exit status.
int runBatch(const ConsoleBatchSetup &setup, const QStringList &inputs, bool recursive)
{
    platform::QuitSignals quitSignals;
    ConsoleBatch batch(setup, stdout, stderr);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &batch,
                     &ConsoleBatch::stop);
    QObject::connect(&batch, &ConsoleBatch::finished, QCoreApplication::instance(),
                     &QCoreApplication::exit, Qt::QueuedConnection);
    // An empty argument stays, to be reported: a script's unset variable.
    QStringList paths;
    for (const QString &input : inputs)
        paths << (input.isEmpty() ? input
                                  : QDir::cleanPath(QDir::current().absoluteFilePath(input)));
    batch.start(namedPictures(paths, recursive, setup.destination));
    return QCoreApplication::exec();
}

} // namespace

int runBatchCommand(const BatchCommand &command, int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The usage and the messages in the terminal's language, as the window.
    platform::installTranslations(application);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (const std::optional<int> answered = answerWithoutBatch(command, program))
        return *answered;
    if (command.quiet)
        qInstallMessageHandler(quietMessages);

    // The window's choices, read as the window reads them and never
    // written back.
    const identity::Identity self = identity::readIdentity(QCoreApplication::applicationFilePath());
    const settings::WindowSettings stored(settings::chooseSettingsFolder(
        platform::applicationFolder(), self.companyName, self.productName));
    ConsoleChoices console = consoleChoices(command, stored);
    ConsoleBatchSetup setup;
    setup.choices = console.choices;
    setup.toolFolder = QDir(platform::applicationFolder()).filePath(QStringLiteral("gmic"));
    setup.jobs = command.jobs > 0 ? command.jobs : stored.parallel();
    setup.quiet = command.quiet;
    setup.terminal = ::isatty(STDERR_FILENO) == 1;
    setup.program = program;
    // A reader that goes away shows as a failed write, so the batch stops
    // and its private folder goes with it, rather than the signal ending
    // the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);

    // The same checks as the window's, before any picture is read.
    std::optional<pipeline::PrivateFolder> temp;
    const ConsoleStart checked =
        checkConsoleStart(setup.choices, setup.toolFolder, program, stored.fileName(), temp);
    if (!checked.hindrance.isEmpty()) {
        write(stderr, checked.hindrance + QLatin1Char('\n'));
        return 1;
    }
    // As the batch takes it: "~/x" is a folder of the home folder.
    setup.destination = checked.destination;
    console.choices.destination = checked.destination;
    setup.tempFolder = temp->path();
    if (!setup.quiet)
        write(stderr, choicesLine(program, console, stored.fileName()));
    return runBatch(setup, command.inputs, command.recursive);
}

} // namespace cli
