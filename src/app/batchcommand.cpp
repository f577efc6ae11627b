/*
 * Decides from the command line whether the program runs without its window, and with which
 * choices. parseBatchCommand first looks for an option that calls for this, then walks the
 * arguments once, handing each option that carries a value to takeOption, which checks it and
 * stores it in the BatchCommand. The first mistake ends the walk and comes back as a command of
 * its own, made by usageError. Mistakes travel as untranslated text plus the user's value, and
 * UsageMistake::toString translates and fills them in when they are shown, so parsing needs no
 * translation loaded. batchUsage builds the help text, which repeats the limits and words checked
 * here.
 */
#include "batchcommand.h"

#include "pipeline/outputnames.h"

#include <QCoreApplication>

namespace app {

namespace {

// Matched whole against the arguments. An option added here also needs its own branch in
// parseBatchCommand's loop, or it ends there as an unknown option.
const QStringList ActionOptions = {QStringLiteral("--convert"), QStringLiteral("--help"),
                                   QStringLiteral("-h"), QStringLiteral("--version")};

// The number `text` gives when it lies within [low, high].
std::optional<int> boundedNumber(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text that is no number and a number out of range give the same empty result, so callers have
    // one case to report. Both ends count as valid: with 1 and 100, "1" and "100" pass while "0",
    // "101" and "5x" do not.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Takes one option and its value (when it needs one) into `command`.
// Gives the mistake, or nothing.
UsageMistake takeOption(BatchCommand &command, const QString &name, const QString &value)
{
    // The name has to be one of parseBatchCommand's WithValue list. A name without a branch here
    // falls through to the empty result and counts as accepted, so an entry added to that list
    // needs a branch here too.
    if (name == QLatin1String("--effect")) {
        const QString effect = value.toLower();
        if (effect == QLatin1String("simple"))
            command.effect = pipeline::Effect::Simple;
        else if (effect == QLatin1String("quadtree"))
            command.effect = pipeline::Effect::Quadtree;
        else
            //: Printed after the program's name and a colon. The options and the
            //: words of their values stay as they are; %1 is what the user gave.
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--effect takes simple or quadtree, not \"%1\""),
                    value};
    } else if (name == QLatin1String("--scale")) {
        // A refused number leaves the field empty, which would read as "not given". That does no
        // harm, because the caller drops the whole command on a mistake.
        command.scale = boundedNumber(value, 1, 100);
        if (!command.scale)
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--scale takes a number from 1 to 100, not \"%1\""),
                    value};
    } else if (name == QLatin1String("--block")) {
        // The mistake's text names the largest block.
        static_assert(pipeline::MaxBlockSize == 200);
        command.block = boundedNumber(value, 1, pipeline::MaxBlockSize);
        if (!command.block)
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--block takes a number of pixels from 1 to 200, not \"%1\""),
                    value};
    } else if (name == QLatin1String("--format")) {
        // The known formats are spelled in capitals, so the value is raised before the lookup:
        // "png" is stored as PNG. "jpeg" and "tif" are not in the list and are mapped to the
        // listed spellings JPG and TIFF, so later code meets one name per format.
        const QString format = value.toUpper();
        if (outputFormats().contains(format))
            command.format = format;
        else if (format == QLatin1String("JPEG"))
            command.format = QStringLiteral("JPG");
        else if (format == QLatin1String("TIF"))
            command.format = QStringLiteral("TIFF");
        else
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--format takes png, jpg, bmp, webp or tiff, not \"%1\""),
                    value};
    } else if (name == QLatin1String("--quality")) {
        command.quality = boundedNumber(value, 1, 100);
        if (!command.quality)
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--quality takes a number from 1 to 100, not \"%1\""),
                    value};
    } else if (name == QLatin1String("--output")) {
        // An empty value gets here through "--output=" or an empty quoted argument.
        if (value.isEmpty())
            return {QT_TRANSLATE_NOOP("app::BatchCommand", "--output needs a folder")};
        command.output = value;
    } else if (name == QLatin1String("--jobs")) {
        // Goes through a local so that command.jobs is written only with a number that passed the
        // check.
        const std::optional<int> jobs = boundedNumber(value, 1, 1024);
        if (!jobs)
            return {QT_TRANSLATE_NOOP("app::BatchCommand",
                                      "--jobs takes a number of 1 or more, not \"%1\""),
                    value};
        command.jobs = *jobs;
    } else if (name == QLatin1String("--name")) {
        // An empty problem text means the pattern can be used. The true in the result sets the
        // mistake's badNamePattern, which makes toString ask for the problem again and put it at
        // %2.
        if (!pipeline::OutputNames::problem(value).isEmpty())
            //: %1 is the pattern the user gave, %2 why it cannot name results.
            return {QT_TRANSLATE_NOOP("app::BatchCommand", "--name \"%1\": %2"), value, true};
        command.namePattern = value;
    }
    return {};
}

BatchCommand usageError(const UsageMistake &error)
{
    // Starts from a fresh command, so options taken before the mistake do not leak into the
    // result.
    BatchCommand command;
    command.action = BatchCommand::Action::Usage;
    command.error = error;
    return command;
}

} // namespace

const QStringList &outputFormats()
{
    // The entries must stay in capitals, since takeOption compares a capitalised value with them.
    // The --format mistake and the help text name the formats again and have to change along with
    // this list.
    static const QStringList Formats = {QStringLiteral("PNG"), QStringLiteral("JPG"),
                                        QStringLiteral("BMP"), QStringLiteral("WEBP"),
                                        QStringLiteral("TIFF")};
    return Formats;
}

BatchCommand parseBatchCommand(const QStringList &arguments)
{
    // Only these options leave the window closed; anything else is the
    // window's (Qt's own options, files and folders).
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    // What follows "--" is file names, so a file called --help, given after it, does not keep the
    // window closed.
    const QStringList options = end < 0 ? arguments : arguments.first(end);
    if (std::none_of(options.begin(), options.end(),
                     [](const QString &option) { return ActionOptions.contains(option); }))
        return {};

    static const QStringList WithValue = {QStringLiteral("--effect"), QStringLiteral("--scale"),
                                          QStringLiteral("--format"), QStringLiteral("--output"),
                                          QStringLiteral("--jobs"),   QStringLiteral("--quality"),
                                          QStringLiteral("--name"),   QStringLiteral("--block")};
    // The arguments must come without the program's name: the walk starts at index 0 and would
    // take that name as an input.
    BatchCommand command;
    bool convert = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" counts as an input, not an option. After "--" everything does, even names
        // that begin with a dash.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            command.inputs << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returns at once, so later arguments go unchecked while earlier mistakes still win:
            // "--help --scale 0" gives the help, "--scale 0 --help" the mistake.
            command.action = BatchCommand::Action::Help;
            return command;
        } else if (argument == QLatin1String("--version")) {
            command.action = BatchCommand::Action::Version;
            return command;
        } else if (argument == QLatin1String("--convert")) {
            convert = true;
        } else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            command.quiet = true;
        } else if (argument == QLatin1String("--keep-metadata")) {
            command.keepMetadata = true;
        } else if (argument == QLatin1String("--recursive") || argument == QLatin1String("-r")) {
            command.recursive = true;
        } else if (argument == QLatin1String("--keep-structure")) {
            command.keepStructure = true;
        } else if (argument == QLatin1String("--skip-existing")) {
            command.skipExisting = true;
        } else {
            // Splits at the first equals sign, so "--name=a=b" gives the value "a=b". Options
            // without a value were matched whole above, so "--quiet=1" arrives here and is refused
            // as unknown option --quiet.
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            const QString name = equals < 0 ? argument : argument.first(equals);
            if (!WithValue.contains(name))
                //: %1 is the option as the user gave it.
                return usageError(
                    {QT_TRANSLATE_NOOP("app::BatchCommand", "unknown option %1"), name});
            QString value;
            // With an equals sign the value is what follows it, even when empty; the next argument
            // is left alone. Otherwise the next argument is consumed whatever it looks like, so
            // "--scale -5" reaches the range check instead of being read as an option.
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                //: %1 is an option, such as --scale.
                return usageError(
                    {QT_TRANSLATE_NOOP("app::BatchCommand", "%1 needs a value"), name});
            // An option given twice is simply taken twice, and the later value stands.
            if (const UsageMistake error = takeOption(command, name, value); !error.isEmpty())
                return usageError(error);
        }
    }
    // Gets here when the word that passed the first check was consumed as another option's value,
    // as in "--output --convert a.png".
    if (!convert)
        return usageError(
            {QT_TRANSLATE_NOOP("app::BatchCommand", "the batch options go with --convert")});
    if (command.inputs.isEmpty())
        return usageError({QT_TRANSLATE_NOOP("app::BatchCommand",
                                             "--convert needs at least one file or folder")});
    // Checked after the walk, so the order of the two options does not matter.
    if (command.scale && command.block)
        return usageError(
            {QT_TRANSLATE_NOOP("app::BatchCommand", "--scale and --block do not go together")});
    // Set last: a command marked Convert has at least one input and never both a scale and a block
    // size.
    command.action = BatchCommand::Action::Convert;
    return command;
}

QString UsageMistake::toString() const
{
    if (!text)
        return {};
    const QString line = QCoreApplication::translate("app::BatchCommand", text);
    // Both places are filled in one call, so a pattern that itself contains "%2" is shown as
    // typed. With two chained calls the second would replace the text inside the pattern.
    if (badNamePattern && value)
        return line.arg(*value, pipeline::OutputNames::problem(*value));
    // Texts without a value have no %1, so they skip arg().
    return value ? line.arg(*value) : line;
}

// The text is translated in four parts joined by blank lines. Only the synopsis goes through
// arg(), where one call fills both places of %1. The option list states ranges, formats and
// defaults as plain text, so a change to the checks in takeOption or to outputFormats has to be
// repeated there.
QString batchUsage(const QString &programName)
{
    //: The synopsis: %1 is the program's name. The words in capitals stand
    //: for what the user gives; the options stay as they are.
    return QCoreApplication::translate("app::BatchCommand",
                                       "Usage: %1 [FILE or FOLDER]...\n"
                                       "       %1 --convert [OPTION]... FILE or FOLDER...\n")
               .arg(programName) +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "app::BatchCommand",
               "Without --convert the window opens with the pictures listed.\n"
               "With it, the pictures are pixelated without a window: each folder's\n"
               "pictures as Add Folder lists them, each file as given. Results never\n"
               "replace a file; each one's path is printed on standard output, progress\n"
               "and failures on standard error. What an option leaves out comes from the\n"
               "window's settings, which this never changes.\n") +
           QLatin1Char('\n') +
           //: The options stay as they are, and so do the words of their values
           //: (simple, quadtree, png...). Keep the descriptions in one column, and
           //: the lines within 80 characters.
           QCoreApplication::translate(
               "app::BatchCommand",
               "  --effect simple|quadtree  the pixel effect (default: simple)\n"
               "  --scale N                 the scale, 1 to 100\n"
               "  --block N                 blocks of N pixels on every picture in place of\n"
               "                            the scale (Quadtree: its smallest cells)\n"
               "  --format png|jpg|bmp|webp|tiff  the output format\n"
               "  --quality N               of JPEG and WebP results, 1 to 100\n"
               "  --output FOLDER           where results go (made when missing)\n"
               "  --name PATTERN            results' names: text and {name} (the default),\n"
               "                            {effect}, {scale}, {n}; the extension follows\n"
               "  --skip-existing           skip a picture whose result's name is taken\n"
               "                            (not a failure) rather than add a number\n"
               "  --jobs N                  pictures converted at once (default: automatic)\n"
               "  --keep-metadata           results keep the date, camera and copyright\n"
               "                            (never the location)\n"
               "  -r, --recursive           folders with all their sub-folders\n"
               "      --keep-structure      results in the same sub-folders below the output\n"
               "  -q, --quiet               no progress lines\n"
               "  -h, --help                this text\n"
               "      --version             the program's version\n") +
           QLatin1Char('\n') +
           QCoreApplication::translate(
               "app::BatchCommand",
               "Exit status: 0 when every picture was converted, 1 when any failed,\n"
               "2 for a mistake on the command line, 130 when stopped by Ctrl+C.\n");
}

} // namespace app
