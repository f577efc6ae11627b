#pragma once

#include "pipeline/batchchoices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// A mistake on the command line. The arguments are read before the
// program's translations are loaded, so it is worded only when shown.
struct UsageMistake
{
    // What else the text holds beside `value` (its %1), as %2.
    enum class Detail
    {
        None,
        NameProblem,   // why the name pattern `value` cannot be used
                       // (pipeline::OutputNames::problem())
        Formats,       // the output formats' names
        RegionProblem, // why the region `value` cannot be pixelated
                       // (pipeline::Areas::problem())
    };

    // English, marked in the "cli::BatchCommand" context; none when `value`
    // is a line already worded (Qt's own).
    const char *text = nullptr;
    std::optional<QString> value = {}; // what stands for the %1 in the text, if it has one
    Detail detail = Detail::None;

    bool isEmpty() const { return text == nullptr && !value; }
    // One line, in the language of the translations loaded now.
    QString toString() const;
};

// A part of every picture to pixelate, as --region gives it.
using Region = pipeline::PictureRegion;

// What the command line asks for. Without an option the program opens its
// window with the files and folders it is given.
struct BatchCommand
{
    enum class Action
    {
        Window,  // no option: the window, as always
        Convert, // "--convert": the batch without a window
        Help,    // "--help", "-h": the usage text on standard output
        Version, // "--version", "-v"
        Usage,   // a mistake on the command line; see `error`
    };

    Action action = Action::Window;
    QStringList inputs; // files and folders, as given
    std::optional<pipeline::Effect> effect;
    std::optional<int> scale;           // 1 to 100
    std::optional<int> block;           // pixels, 1 to pipeline::MaxBlockSize; never with `scale`
    std::optional<QString> format;      // a name of pipeline::outputFormats()
    std::optional<int> quality;         // 1 to 100
    QString output;                     // where results go; empty: the stored destination
    int jobs = 0;                       // pictures at once; 0: the stored choice
    bool quiet = false;                 // no progress lines, no decoder warnings
    bool keepMetadata = false;          // results keep dates, camera and copyright
    bool recursive = false;             // folders with their sub-folders
    bool keepStructure = false;         // results in the pictures' folders below the output
    std::optional<QString> namePattern; // checked; none: the stored one
    bool skipExisting = false;          // a taken name skips its picture
    QList<Region> regions;              // the parts to pixelate; none: the whole picture
    bool faces = false;                 // pixelate the faces found (beside the regions)
    UsageMistake error;                 // for Action::Usage
};

// One option of the command line. A new option is one more entry in
// options(): its names, its value's name, its line in the help, and how
// its value goes into the command.
struct Option
{
    QStringList names;   // a letter, a word, or both: {"s", "scale"}
    QString valueName;   // as the help shows it ("N"); empty for a switch
    QString description; // the help's words for it, may hold line breaks
    // Takes a value (an empty one for a switch) into the command; gives
    // the mistake, or nothing. A repeated option's every value is taken,
    // in order. None for --help and --version, which end the reading.
    UsageMistake (*take)(BatchCommand &command, const QString &value);
};

// Every option, in the order the help lists them, worded in the language
// of the translations loaded now.
QList<Option> options();

// Reads the arguments that follow the program's name. "--" ends the
// options: what follows is a file or a folder even when it starts with
// "-". Options take their value as the next argument or after "=" (long)
// or right after the letter (short); letters of switches may go together
// ("-qr"). Qt's own options for a window ("-style fusion") are left to the
// window.
BatchCommand parseBatchCommand(const QStringList &arguments);

// The usage text, ending in a line break, in the language of the
// translations loaded now.
QString batchUsage(const QString &programName);

// The line that follows a mistake: where to read how it is done.
QString helpHint(const QString &programName);

} // namespace cli
