#include "choicesline.h"

#include "pipeline/outputformats.h"
#include "platform/filenames.h"

#include <QCoreApplication>

namespace cli {

namespace {

// The parts of every picture to pixelate, as given; none when none was.
QList<ChoiceEntry> regionEntries(const pipeline::BatchChoices &choices)
{
    QList<ChoiceEntry> entries;
    QStringList regions;
    for (const Region &region : choices.regions)
        regions << region.given;
    const ChoiceOrigin option{ChoiceOrigin::Source::Option};
    if (!regions.isEmpty())
        //: The choices line: %1 is the parts of every picture to pixelate,
        //: as given ("0,0,100,50 10%,20%,30%,15%").
        entries.append(
            {(regions.size() == 1 ? QCoreApplication::translate("cli::ConsoleBatch", "region %1")
                                  : QCoreApplication::translate("cli::ConsoleBatch", "regions %1"))
                 .arg(regions.join(QLatin1Char(' '))),
             option, QStringLiteral("--region")});
    if (choices.faces)
        //: The choices line: only the faces found are pixelated.
        entries.append({QCoreApplication::translate("cli::ConsoleBatch", "faces"), option,
                        QStringLiteral("--faces")});
    return entries;
}

QString originText(const ChoiceEntry &entry)
{
    switch (entry.origin.source) {
    case ChoiceOrigin::Source::Option:
        return QStringLiteral(" (%1)").arg(entry.option);
    case ChoiceOrigin::Source::Settings:
        return QStringLiteral(" (settings.ini)");
    case ChoiceOrigin::Source::Bounded:
        //: The choices line: a choice settings.ini holds beyond what the
        //: program takes, replaced by the nearest it takes; %1 is the
        //: file's value.
        return QStringLiteral(" (settings.ini, %1)")
            .arg(QCoreApplication::translate("cli::ConsoleBatch", "out of range: %1")
                     .arg(entry.origin.stored));
    case ChoiceOrigin::Source::Default:
        break;
    }
    //: How a choice that no option and no setting made is marked.
    return QCoreApplication::translate("cli::ConsoleBatch", " (default)");
}

} // namespace

QList<ChoiceEntry> choiceEntries(const ConsoleChoices &console)
{
    const pipeline::BatchChoices &choices = console.choices;
    QList<ChoiceEntry> entries;
    //: The choices line: %1 is "simple" or "quadtree", as the option takes it.
    entries.append({QCoreApplication::translate("cli::ConsoleBatch", "effect %1")
                        .arg(pipeline::pixelEffect(choices.effect).word),
                    console.effect, QStringLiteral("--effect")});
    if (choices.blockSize > 0)
        entries.append({QCoreApplication::translate("cli::ConsoleBatch", "blocks of %1 px")
                            .arg(choices.blockSize),
                        console.scale, QStringLiteral("--block")});
    else
        entries.append(
            {QCoreApplication::translate("cli::ConsoleBatch", "scale %1").arg(choices.scale),
             console.scale, QStringLiteral("--scale")});
    entries.append(
        {QCoreApplication::translate("cli::ConsoleBatch", "format %1").arg(choices.format),
         console.format, QStringLiteral("--format")});
    const pipeline::OutputFormat *format = pipeline::findOutputFormat(choices.format);
    if (format && format->takesQuality)
        entries.append(
            {QCoreApplication::translate("cli::ConsoleBatch", "quality %1").arg(choices.quality),
             console.quality, QStringLiteral("--quality")});
    entries.append({QCoreApplication::translate("cli::ConsoleBatch", "output %1")
                        .arg(platform::displayPath(choices.destination)),
                    console.destination, QStringLiteral("--output")});
    if (choices.keepsCameraInformation)
        entries.append({QCoreApplication::translate("cli::ConsoleBatch",
                                                    "keeping the date, camera and copyright"),
                        console.keepsCameraInformation, QStringLiteral("--keep-metadata")});
    if (choices.namePattern != pipeline::OutputNames::defaultPattern())
        //: The choices line: %1 is the pattern that names the results.
        entries.append(
            {QCoreApplication::translate("cli::ConsoleBatch", "names %1").arg(choices.namePattern),
             console.namePattern, QStringLiteral("--name")});
    if (choices.takenNames == pipeline::TakenNames::Skip)
        //: The choices line: a picture whose result's name is taken is
        //: skipped rather than numbered.
        entries.append({QCoreApplication::translate("cli::ConsoleBatch", "skipping taken names"),
                        console.takenNames, QStringLiteral("--skip-existing")});
    return entries + regionEntries(choices);
}

QString choicesLine(const QString &program, const ConsoleChoices &console,
                    const QString &settingsFile)
{
    bool fromSettings = false; // a choice shown came from settings.ini
    QStringList parts;
    for (const ChoiceEntry &entry : choiceEntries(console)) {
        parts << entry.text + originText(entry);
        fromSettings = fromSettings || entry.origin.source == ChoiceOrigin::Source::Settings ||
                       entry.origin.source == ChoiceOrigin::Source::Bounded;
    }
    QString line = program + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    if (fromSettings)
        line += QStringLiteral("; settings.ini: ") + platform::displayPath(settingsFile);
    return line + QLatin1Char('\n');
}

} // namespace cli
