#include "batchcommand.h"

#include "pipeline/areas.h"
#include "pipeline/outputformats.h"
#include "pipeline/outputnames.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace cli {

namespace {

const char *const Context = "cli::BatchCommand";

QString translated(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

// The number `text` gives when it lies within [low, high].
std::optional<int> boundedNumber(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Qt's own options of a window, which QApplication takes out of the
// arguments itself: those that take a value, and switches.
const QStringList QtValueOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet")};
const QStringList QtSwitches = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                QStringLiteral("nograb"), QStringLiteral("dograb"),
                                QStringLiteral("sync")};

// Whether any argument before "--" is an option of ours (or a mistake):
// else the window opens with the rest.
bool holdsOptions(const QStringList &options)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString &argument = options.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        const QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (QtValueOptions.contains(word))
            ++i;
        else if (!QtSwitches.contains(word))
            return true;
    }
    return false;
}

BatchCommand usageError(const UsageMistake &error)
{
    BatchCommand command;
    command.action = BatchCommand::Action::Usage;
    command.error = error;
    return command;
}

// What QCommandLineParser found wrong, as one of our own lines: the option
// it did not know, as the user wrote it, or the option left without its
// value.
UsageMistake parserMistake(const QCommandLineParser &parser, const QStringList &options,
                           const QList<Option> &table)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString &name = unknown.constFirst();
        const QString longName = QStringLiteral("--") + name;
        const bool isLong = std::any_of(options.begin(), options.end(), [&](const QString &given) {
            return given == longName || given.startsWith(longName + QLatin1Char('='));
        });
        //: %1 is the option as the user gave it.
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "unknown option %1"),
                isLong ? longName : QStringLiteral("-") + name};
    }
    // A value is missing only at the very end.
    const QString last = options.value(options.size() - 1);
    if (last.startsWith(QLatin1String("--")) && !last.contains(QLatin1Char('=')))
        //: %1 is an option, such as --scale.
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "%1 needs a value"), last};
    if (last.startsWith(QLatin1Char('-')) && last.size() > 1 &&
        !last.startsWith(QLatin1String("--")))
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "%1 needs a value"),
                QStringLiteral("-") + last.back()};
    // A switch given a value ("--quiet=yes").
    for (const QString &given : options) {
        const QString name = given.section(QLatin1Char('='), 0, 0);
        for (const Option &option : table) {
            if (given.startsWith(QLatin1String("--")) && given.contains(QLatin1Char('=')) &&
                option.valueName.isEmpty() && option.names.contains(name.mid(2)))
                //: %1 is an option, such as --quiet.
                return {QT_TRANSLATE_NOOP("cli::BatchCommand", "%1 takes no value"), name};
        }
    }
    return {nullptr, parser.errorText()};
}

UsageMistake takeEffect(BatchCommand &command, const QString &value)
{
    const pipeline::PixelEffect *effect = pipeline::findPixelEffect(value);
    if (!effect)
        //: Printed after the program's name and a colon. The options and the
        //: words of their values stay as they are; %1 is what the user gave.
        return {
            QT_TRANSLATE_NOOP("cli::BatchCommand", "--effect takes simple or quadtree, not \"%1\""),
            value};
    command.effect = effect->effect;
    return {};
}

UsageMistake takeConvert(BatchCommand &command, const QString &)
{
    command.action = BatchCommand::Action::Convert;
    return {};
}

// A number within [low, high] into `field`; else the mistake `text`, whose
// %1 is the value given.
UsageMistake takeNumber(std::optional<int> &field, const QString &value, int low, int high,
                        const char *text)
{
    field = boundedNumber(value, low, high);
    return field ? UsageMistake() : UsageMistake{text, value};
}

UsageMistake takeScale(BatchCommand &command, const QString &value)
{
    return takeNumber(
        command.scale, value, 1, 100,
        QT_TRANSLATE_NOOP("cli::BatchCommand", "--scale takes a number from 1 to 100, not \"%1\""));
}

UsageMistake takeBlock(BatchCommand &command, const QString &value)
{
    // The mistake's text names the largest block.
    static_assert(pipeline::MaxBlockSize == 200);
    return takeNumber(
        command.block, value, 1, pipeline::MaxBlockSize,
        QT_TRANSLATE_NOOP("cli::BatchCommand",
                          "--block takes a number of pixels from 1 to 200, not \"%1\""));
}

UsageMistake takeFormat(BatchCommand &command, const QString &value)
{
    const pipeline::OutputFormat *format = pipeline::findOutputFormat(value);
    if (!format)
        //: %1 is what the user gave, %2 the formats' names ("png, jpg, ...").
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "--format takes %2, not \"%1\""), value,
                UsageMistake::Detail::Formats};
    command.format = format->name;
    return {};
}

UsageMistake takeQuality(BatchCommand &command, const QString &value)
{
    return takeNumber(command.quality, value, 1, 100,
                      QT_TRANSLATE_NOOP("cli::BatchCommand",
                                        "--quality takes a number from 1 to 100, not \"%1\""));
}

UsageMistake takeOutput(BatchCommand &command, const QString &value)
{
    if (value.isEmpty())
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "--output needs a folder")};
    command.output = value;
    return {};
}

UsageMistake takeJobs(BatchCommand &command, const QString &value)
{
    std::optional<int> jobs;
    UsageMistake error = takeNumber(
        jobs, value, 1, 1024,
        QT_TRANSLATE_NOOP("cli::BatchCommand", "--jobs takes a number of 1 or more, not \"%1\""));
    command.jobs = jobs.value_or(0);
    return error;
}

UsageMistake takeName(BatchCommand &command, const QString &value)
{
    if (!pipeline::OutputNames::problem(value).isEmpty())
        //: %1 is the pattern the user gave, %2 why it cannot name results.
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "--name \"%1\": %2"), value,
                UsageMistake::Detail::NameProblem};
    command.namePattern = value;
    return {};
}

// A --region value read: the region, or why it cannot be one (`malformed`
// when it is not four numbers as the option takes them).
struct ReadRegion
{
    Region region;
    bool malformed = false;
    QString problem = {};
};

ReadRegion readRegion(const QString &value)
{
    ReadRegion read{{value, {}, false}};
    const QStringList parts = value.split(QLatin1Char(','));
    const auto percents = std::count_if(parts.begin(), parts.end(), [](const QString &part) {
        return part.endsWith(QLatin1Char('%'));
    });
    // Pixels and percentages do not mix: a region means one or the other.
    if (parts.size() != 4 || (percents != 0 && percents != 4)) {
        read.malformed = true;
        return read;
    }
    read.region.percent = percents == 4;
    double numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Beyond any picture's size, and the sums stay within an int.
        constexpr int MostPixels = 1'000'000;
        if (read.region.percent) {
            numbers[i] = parts.at(i).chopped(1).toDouble(&ok);
            ok = ok && std::isfinite(numbers[i]) && numbers[i] <= 100;
        } else {
            const int number = parts.at(i).toInt(&ok);
            numbers[i] = number;
            ok = ok && number <= MostPixels && number >= -MostPixels;
        }
        // A place left of or above the picture is a slip, not a region.
        if (!ok || (i < 2 && numbers[i] < 0)) {
            read.malformed = true;
            return read;
        }
    }
    read.region.rect = QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (numbers[2] <= 0 || numbers[3] <= 0)
        read.problem = pipeline::Areas::problem(QRect());
    else if (read.region.percent)
        // A percentage from 100 on lies outside every picture.
        read.problem = pipeline::Areas::problem(read.region.rect.toAlignedRect(), QSize(100, 100));
    return read;
}

UsageMistake takeRegion(BatchCommand &command, const QString &value)
{
    const ReadRegion read = readRegion(value);
    if (read.malformed)
        //: %1 is what the user gave. X, Y, W, H stand for where a region
        //: starts, its width and its height.
        return {QT_TRANSLATE_NOOP("cli::BatchCommand",
                                  "--region takes X,Y,W,H in whole pixels from 0, or all four "
                                  "in percent (10%,20%,30%,15%), not \"%1\""),
                value};
    if (!read.problem.isEmpty())
        //: %1 is the region the user gave, %2 why it cannot be pixelated.
        return {QT_TRANSLATE_NOOP("cli::BatchCommand", "--region \"%1\": %2"), value,
                UsageMistake::Detail::RegionProblem};
    command.regions << read.region;
    return {};
}

// A switch: sets what it names.
template <bool BatchCommand::*Field> UsageMistake turnOn(BatchCommand &command, const QString &)
{
    command.*Field = true;
    return {};
}

// The formats' names as the command line takes them.
QStringList formatWords()
{
    QStringList words;
    for (const QString &name : pipeline::outputFormatNames())
        words << name.toLower();
    return words;
}

} // namespace

QList<Option> options()
{
    return {
        {{QStringLiteral("convert")},
         {},
         translated(
             QT_TRANSLATE_NOOP("cli::BatchCommand", "pixelate the pictures without a window")),
         takeConvert},
        {{QStringLiteral("e"), QStringLiteral("effect")},
         pipeline::pixelEffectWords().join(QLatin1Char('|')),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "the pixel effect (default: simple)")),
         takeEffect},
        {{QStringLiteral("s"), QStringLiteral("scale")},
         //: The name of a number the user gives, in the help.
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "N")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "the scale, 1 to 100")),
         takeScale},
        {{QStringLiteral("b"), QStringLiteral("block")},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "N")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "blocks of N pixels on every picture in place of\n"
                                      "the scale (Quadtree: its smallest cells)")),
         takeBlock},
        {{QStringLiteral("f"), QStringLiteral("format")},
         formatWords().join(QLatin1Char('|')),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "the output format")),
         takeFormat},
        {{QStringLiteral("Q"), QStringLiteral("quality")},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "N")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "of JPEG and WebP results, 1 to 100")),
         takeQuality},
        {{QStringLiteral("o"), QStringLiteral("output")},
         //: The name of a folder the user gives, in the help.
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "FOLDER")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "where results go (made when missing)")),
         takeOutput},
        {{QStringLiteral("name")},
         //: The name of a pattern the user gives, in the help.
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "PATTERN")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "results' names: text and {name} (the default),\n"
                                      "{effect}, {scale}, {n}; the extension follows")),
         takeName},
        {{QStringLiteral("skip-existing")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "skip a picture whose result's name is taken\n"
                                      "(not a failure) rather than add a number")),
         turnOn<&BatchCommand::skipExisting>},
        {{QStringLiteral("region")},
         QStringLiteral("X,Y,W,H"),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "pixelate only this part of every picture: in\n"
                                      "pixels, or all four in percent of its width and\n"
                                      "height (10%,20%,30%,15%); may be repeated")),
         takeRegion},
        {{QStringLiteral("faces")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "pixelate only the faces found (and the regions);\n"
                                      "a picture without faces is skipped, not stored\n"
                                      "(not a failure), unless --region is given")),
         turnOn<&BatchCommand::faces>},
        {{QStringLiteral("j"), QStringLiteral("jobs")},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "N")),
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "pictures converted at once (default: automatic)")),
         takeJobs},
        {{QStringLiteral("keep-metadata")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "results keep the date, camera and copyright\n"
                                      "(never the location)")),
         turnOn<&BatchCommand::keepMetadata>},
        {{QStringLiteral("r"), QStringLiteral("recursive")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "folders with all their sub-folders")),
         turnOn<&BatchCommand::recursive>},
        {{QStringLiteral("keep-structure")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "results in the same sub-folders below the output")),
         turnOn<&BatchCommand::keepStructure>},
        {{QStringLiteral("q"), QStringLiteral("quiet")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                      "no progress, no choices line, no decoder warnings")),
         turnOn<&BatchCommand::quiet>},
        {{QStringLiteral("h"), QStringLiteral("help")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "this text")),
         nullptr},
        {{QStringLiteral("v"), QStringLiteral("version")},
         {},
         translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "the program's version")),
         nullptr},
    };
}

BatchCommand parseBatchCommand(const QStringList &arguments)
{
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList given = end < 0 ? arguments : arguments.first(end);
    if (!holdsOptions(given)) {
        BatchCommand window;
        window.inputs = arguments;
        if (end >= 0)
            window.inputs.removeAt(end);
        return window;
    }

    const QList<Option> table = options();
    QCommandLineParser parser;
    for (const Option &option : table) {
        QCommandLineOption parsed(option.names);
        parsed.setValueName(option.valueName);
        parser.addOption(parsed);
    }
    // The first argument stands for the program's name.
    if (!parser.parse(QStringList{QString()} + arguments))
        return usageError(parserMistake(parser, given, table));

    BatchCommand command;
    command.inputs = parser.positionalArguments();
    // Asked for help or the version, nothing else counts.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        command.action = parser.isSet(QStringLiteral("help")) ? BatchCommand::Action::Help
                                                              : BatchCommand::Action::Version;
        return command;
    }
    for (const Option &option : table) {
        const QString &name = option.names.constLast();
        if (!option.take || !parser.isSet(name))
            continue;
        const QStringList values =
            option.valueName.isEmpty() ? QStringList{QString()} : parser.values(name);
        for (const QString &value : values) {
            if (const UsageMistake error = option.take(command, value); !error.isEmpty())
                return usageError(error);
        }
    }
    if (command.action != BatchCommand::Action::Convert)
        return usageError(
            {QT_TRANSLATE_NOOP("cli::BatchCommand", "the batch options go with --convert")});
    if (command.inputs.isEmpty())
        return usageError({QT_TRANSLATE_NOOP("cli::BatchCommand",
                                             "--convert needs at least one file or folder")});
    if (command.scale && command.block)
        return usageError(
            {QT_TRANSLATE_NOOP("cli::BatchCommand", "--scale and --block do not go together")});
    return command;
}

QString UsageMistake::toString() const
{
    if (!text)
        return value.value_or(QString());
    QString line = translated(text);
    if (!value)
        return line;
    switch (detail) {
    case Detail::None:
        break;
    case Detail::NameProblem:
        return line.arg(*value, pipeline::OutputNames::problem(*value));
    case Detail::Formats:
        return line.arg(*value, formatWords().join(QStringLiteral(", ")));
    case Detail::RegionProblem:
        return line.arg(*value, readRegion(*value).problem);
    }
    return line.arg(*value);
}

QString batchUsage(const QString &programName)
{
    // Each option's names, then its words in a column beside them; names too
    // long for the column put the words on the next line.
    constexpr qsizetype Column = 28;
    QString list;
    for (const Option &option : options()) {
        QString names;
        for (const QString &name : option.names)
            names += (names.isEmpty() ? QString() : QStringLiteral(", ")) +
                     (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        if (option.names.constFirst().size() > 1)
            names.prepend(QStringLiteral("    ")); // long names in one column
        names = QStringLiteral("  ") + names;
        if (!option.valueName.isEmpty())
            names += QLatin1Char(' ') + option.valueName;
        const QString indent(Column, QLatin1Char(' '));
        list += names.size() + 2 > Column ? names + QLatin1Char('\n') + indent
                                          : names.leftJustified(Column);
        list += QString(option.description).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent) +
                QLatin1Char('\n');
    }
    //: The synopsis: %1 is the program's name. The words in capitals stand
    //: for what the user gives; the options stay as they are.
    return translated(QT_TRANSLATE_NOOP("cli::BatchCommand",
                                        "Usage: %1 [FILE or FOLDER]...\n"
                                        "       %1 --convert [OPTION]... FILE or FOLDER...\n"))
               .arg(programName) +
           QLatin1Char('\n') +
           translated(QT_TRANSLATE_NOOP(
               "cli::BatchCommand",
               "Without --convert the window opens with the pictures listed.\n"
               "With it, the pictures are pixelated without a window: each folder's\n"
               "pictures as Add Folder lists them, each file as given. Results never\n"
               "replace a file; each one's path is printed on standard output, progress\n"
               "and failures on standard error. What an option leaves out comes from the\n"
               "window's settings, which this never changes.\n")) +
           QLatin1Char('\n') + list + QLatin1Char('\n') +
           translated(QT_TRANSLATE_NOOP(
               "cli::BatchCommand",
               "Exit status: 0 when every picture was converted or skipped as asked,\n"
               "1 when any failed, 2 for a mistake on the command line, 130 when\n"
               "stopped by Ctrl+C, 141 when the reader of standard output went away.\n"));
}

QString helpHint(const QString &programName)
{
    //: Follows a mistake on the command line; %1 is the program's name.
    return translated(QT_TRANSLATE_NOOP("cli::BatchCommand", "Try '%1 --help'.")).arg(programName);
}

} // namespace cli
