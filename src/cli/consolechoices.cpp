/*
 * Lays the command line's options over the window's stored settings to make one set of batch
 * choices, and checks whether a batch with them may start. consoleChoices() takes everything from
 * the stored settings first and then replaces what an option gives. Each origin is worked out next
 * to its value from the same test, so the two have to change together. checkConsoleStart() turns
 * the result of the shared checks into either a line for the terminal or the folder for the
 * results.
 */
#include "consolechoices.h"

#include "pipeline/batch.h"
#include "settings/settings.h"

#include <QCoreApplication>

namespace cli {

namespace {

using Source = ChoiceOrigin::Source;

// Where a choice no option made came from.
ChoiceOrigin storedOrigin(const settings::StoredChoice &stored)
{
    switch (stored.source) {
    case settings::StoredChoice::Source::Read:
        return {Source::Settings};
    case settings::StoredChoice::Source::Bounded:
        return {Source::Bounded, stored.stored};
    case settings::StoredChoice::Source::Default:
        break;
    }
    return {Source::Default};
}

// The option's origin when it was given, else the stored choice's.
ChoiceOrigin originOf(bool option, const settings::StoredChoice &stored)
{
    return option ? ChoiceOrigin{Source::Option} : storedOrigin(stored);
}

} // namespace

QString optionFolder(const QString &given, const QString &workingFolder, const QString &home)
{
    // Only "~" itself and "~/" stand for the home folder. A name such as "~old/x" is a plain
    // relative one and becomes /work/~old/x when the working folder is /work.
    if (given == QStringLiteral("~") || given.startsWith(QStringLiteral("~/")))
        return pipeline::resolveDestination(given, home);
    // An absolute path passes through and is only cleaned; "../out" given in /work/pics becomes
    // /work/out.
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(given));
}

ConsoleChoices consoleChoices(const BatchCommand &command, const settings::WindowSettings &stored,
                              const QString &workingFolder)
{
    // Filled by batchChoices() on the next line, so no origin can be read before that call.
    settings::StoredChoices from;
    ConsoleChoices console{stored.batchChoices(&from)};
    pipeline::BatchChoices &choices = console.choices;
    if (!command.output.isEmpty())
        choices.destination = optionFolder(command.output, workingFolder);
    console.destination = originOf(!command.output.isEmpty(), from.destination);
    choices.format = command.format.value_or(choices.format);
    console.format = originOf(command.format.has_value(), from.format);
    choices.quality = command.quality.value_or(choices.quality);
    console.quality = originOf(command.quality.has_value(), from.quality);
    choices.effect = command.effect.value_or(pipeline::DefaultEffect);
    // The effect has no stored choice to ask, so an empty one takes its place.
    console.effect = originOf(command.effect.has_value(), {});
    // The window's blocks in pixels, unless a scale is given.
    choices.scale = command.scale.value_or(choices.scale);
    // A scale given alone sets the blocks to 0, or the stored block size would stay in the choices
    // beside it. With 16 stored, no option leaves 16, a scale alone gives 0, and a block option
    // gives its own number.
    choices.blockSize = command.block.value_or(command.scale ? 0 : choices.blockSize);
    // Tests the block size just settled above, so it must stay below that line.
    console.scale = originOf(command.scale || command.block,
                             choices.blockSize > 0 ? from.blockSize : from.scale);
    // The option can only switch this on; without it the stored choice stands.
    choices.keepsCameraInformation = command.keepMetadata || choices.keepsCameraInformation;
    console.keepsCameraInformation = originOf(command.keepMetadata, from.keepsCameraInformation);
    choices.keepsFolderStructure = command.keepStructure;
    // An option's pattern was checked with the arguments; a stored one is
    // checked before the batch, as the window checks it.
    choices.namePattern = command.namePattern.value_or(choices.namePattern);
    console.namePattern = originOf(command.namePattern.has_value(), from.namePattern);
    if (command.skipExisting)
        choices.takenNames = pipeline::TakenNames::Skip;
    console.takenNames = originOf(command.skipExisting, from.takenNames);
    choices.regions = command.regions;
    choices.faces = command.faces;
    return console;
}

ConsoleStart checkConsoleStart(const pipeline::BatchChoices &choices, const QString &toolFolder,
                               const QString &program, const QString &settingsFile,
                               std::optional<pipeline::PrivateFolder> &temp)
{
    using Kind = pipeline::BatchHindrance::Kind;
    // The folder is made inside the caller's `temp`, so it outlives this call. Leftovers are
    // removed before the new folder exists.
    const pipeline::BatchHindrance hindrance = pipeline::checkBatchStart(
        choices, toolFolder, [&temp]() -> const pipeline::PrivateFolder & {
            pipeline::PrivateFolder::removeLeftovers();
            return temp.emplace();
        });
    switch (hindrance.kind) {
    case Kind::None:
        break;
    case Kind::ToolMissing:
        //: %1 is the program's name, %2 the tool's path.
        return {QCoreApplication::translate("cli::ConsoleBatch", "%1: the tool is missing: %2")
                    .arg(program, hindrance.reason)};
    case Kind::NamePattern:
        // An option's pattern was checked with the arguments: this one is
        // the window's.
        return {program + QStringLiteral(": ") +
                //: %1 is the pattern, %2 the settings file, %3 why it cannot be used.
                QCoreApplication::translate("cli::ConsoleBatch",
                                            "the name pattern \"%1\" in %2 cannot name "
                                            "results: %3")
                    .arg(choices.namePattern, settingsFile, hindrance.reason)};
    case Kind::Destination:
    case Kind::Folders:
        return {QStringLiteral("%1: %2").arg(program, hindrance.reason)};
    }
    // An empty hindrance is what tells the caller that the batch may start.
    return {{}, hindrance.destination};
}

} // namespace cli
