#pragma once

#include "cli/batchcommand.h"
#include "pipeline/batchchoices.h"

#include "pipeline/privatefolder.h"

#include <QDir>
#include <QString>

#include <optional>

namespace settings {
class WindowSettings;
}

namespace cli {

// Where a choice of a batch without a window came from.
struct ChoiceOrigin
{
    enum class Source
    {
        Option,   // the command line
        Settings, // the window's settings.ini
        Bounded,  // settings.ini, out of range: `stored` was replaced by the nearest value
        Default,  // neither: the program's own
    };
    Source source = Source::Default;
    QString stored = {}; // settings.ini's text, for Bounded
};

// A batch's choices as the options and the window's settings give them,
// with where each came from.
struct ConsoleChoices
{
    pipeline::BatchChoices choices;
    // Those the choices line names; `scale` stands for the blocks too.
    ChoiceOrigin effect = {}, scale = {}, format = {}, quality = {}, destination = {},
                 keepsCameraInformation = {}, namePattern = {}, takenNames = {};
};

// The folder an option names: "~" alone or before a separator stands for
// `home`, as in settings.ini, also where no shell expanded it
// ("--output=~/x", a quoted "~/x"); anything else relative is taken from
// `workingFolder`. Clean and absolute.
QString optionFolder(const QString &given, const QString &workingFolder = QDir::currentPath(),
                     const QString &home = QDir::homePath());

// The choices: each option's, else the window's stored one as the window
// takes it (see settings::WindowSettings::batchChoices()), else the
// default. The effect is never stored, and the folder structure is kept
// only on request. Reads `stored` only.
ConsoleChoices consoleChoices(const BatchCommand &command, const settings::WindowSettings &stored,
                              const QString &workingFolder = QDir::currentPath());

// A batch without a window checked before it starts.
struct ConsoleStart
{
    QString hindrance;        // the line that says what stands in its way; empty when it may start
    QString destination = {}; // where the results go, clean and absolute, when it may start
};

// The window's checks before a batch (see pipeline::checkBatchStart()),
// each worded for the terminal after the program's name; a stored name
// pattern is named with `settingsFile`. `temp` is made, and left over
// private folders removed, once the checks before it pass.
ConsoleStart checkConsoleStart(const pipeline::BatchChoices &choices, const QString &toolFolder,
                               const QString &program, const QString &settingsFile,
                               std::optional<pipeline::PrivateFolder> &temp);

} // namespace cli
