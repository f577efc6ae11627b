#pragma once

#include "cli/consolechoices.h"

#include <QList>
#include <QString>

namespace cli {

// One choice the choices line names.
struct ChoiceEntry
{
    QString text; // "scale 10", in the language of the translations loaded now
    ChoiceOrigin origin;
    QString option; // the option that gives it: "--scale"
};

// What the batch will do, in the line's order: the effect, the scale or
// blocks, the format, its quality where it takes one, the output; then,
// where they are not the defaults, the camera information, the name
// pattern and the rule for taken names; then the regions and faces asked
// for.
QList<ChoiceEntry> choiceEntries(const ConsoleChoices &console);

// One line of the entries, each followed by where it came from, so that a
// script's run never takes the window's choices unseen: "(--scale)",
// "(settings.ini)", "(settings.ini, out of range: 201)" or "(default)";
// settings.ini's path at the end when a choice came from it.
QString choicesLine(const QString &program, const ConsoleChoices &console,
                    const QString &settingsFile);

} // namespace cli
