#pragma once

#include "pipeline/toolcommand.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// A mistake on the command line. The arguments are read before the
// program's translations are loaded, so it is worded only when shown.
struct UsageMistake
{
    const char *text = nullptr;        // English, marked in the "app::BatchCommand" context
    std::optional<QString> value = {}; // what stands for the %1 in it, if it has one
    // `value` is a name pattern that cannot be used; why (see
    // pipeline::OutputNames::problem()) stands for the %2.
    bool badNamePattern = false;

    bool isEmpty() const { return text == nullptr; }
    // One line, in the language of the translations loaded now.
    QString toString() const;
};

// What the command line asks for. Without one of the options below the
// program opens its window with the files and folders it is given.
struct BatchCommand
{
    enum class Action
    {
        Window,  // no batch option: the window, as always
        Convert, // "--convert": the batch without a window
        Help,    // "--help", "-h": the usage text on standard output
        Version, // "--version"
        Usage,   // a mistake on the command line; see `error`
    };

    Action action = Action::Window;
    QStringList inputs; // files and folders, as given
    std::optional<pipeline::Effect> effect;
    std::optional<int> scale;           // 1 to 100
    std::optional<int> block;           // pixels, 1 to pipeline::MaxBlockSize; never with `scale`
    std::optional<QString> format;      // one of outputFormats()
    std::optional<int> quality;         // 1 to 100
    QString output;                     // where results go; empty: the stored destination
    int jobs = 0;                       // pictures at once; 0: the stored choice
    bool quiet = false;                 // no progress lines
    bool keepMetadata = false;          // results keep dates, camera and copyright
    bool recursive = false;             // folders with their sub-folders
    bool keepStructure = false;         // results in the pictures' folders below the output
    std::optional<QString> namePattern; // checked; none: the stored one
    bool skipExisting = false;          // a taken name skips its picture
    UsageMistake error;                 // for Action::Usage
};

// The formats a result can take, as the window names them.
const QStringList &outputFormats();

// Reads the arguments that follow the program's name. "--" ends the
// options: what follows is a file or a folder even when it starts with
// "-". Options take their value as the next argument or after "=".
BatchCommand parseBatchCommand(const QStringList &arguments);

// The usage text, ending in a line break, in the language of the
// translations loaded now.
QString batchUsage(const QString &programName);

} // namespace app
