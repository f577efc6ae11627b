#pragma once

#include "toolcommand.h"

#include "platform/filenames.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

// The names a batch gives its results: a pattern the user chooses, and what
// becomes of a picture whose name is taken.

namespace pipeline {

// What a batch does with a picture whose result's name is taken, on disk
// or by a picture of the same batch still being converted. Either way no
// file is ever replaced.
enum class TakenNames
{
    AddNumber, // "photo (2).png", "photo (3).png", ...: the default
    Skip,      // no result; the picture is reported as skipped, not as failed
};

// What the placeholders of a name pattern stand for, for one picture.
struct NameFields
{
    QString name;                  // {name}: the source's file name without its extension
    Effect effect = DefaultEffect; // {effect}: "simple" or "quadtree"
    int scale = DefaultScale;      // {scale}: "5"
    int number = 1;                // {n}: the picture's place in the batch, from 1: "1", "2", ...
};

// A file name for one picture, or why the pattern gives it none.
struct ResultName
{
    QString fileName; // empty when refused
    QString problem;  // one phrase, as a picture's failure reads
};

// Where a result goes, or why its picture is skipped.
struct OutputChoice
{
    QString path;       // empty when skipped
    QString skipReason; // one phrase, as a picture's failure reads
};

class OutputNames
{
    Q_DECLARE_TR_FUNCTIONS(pipeline::OutputNames)

public:
    // The names results had before there were patterns: the source's base
    // name.
    static QString defaultPattern();

    // Why `pattern` cannot name results, as one phrase; empty when it can.
    // A pattern is text and the placeholders {name}, {effect}, {scale} and
    // {n}; it is refused when blank, when it begins or ends with a blank
    // (settings.ini would lose it), when it holds "/" or "\" (a result never
    // leaves the destination), a control character (NUL, a line break) or a
    // brace that is no known placeholder, or when it is made of dots alone
    // ("." and ".." name folders).
    static QString problem(const QString &pattern);

    // The name `pattern` gives a picture: the placeholders filled, then "."
    // and the format in lower case; the extension is always the program's.
    // {effect} is the effect's English name in lower case, so that names do
    // not change with the desktop's language; numbers are not padded. Refused
    // when the pattern is (see problem()), and when the name would be longer
    // than a file system takes.
    static ResultName fileName(const QString &pattern, const NameFields &fields,
                               const QString &format);

    // The source's file name without the part from its last dot on, every
    // byte kept (never that of the link that opens it): what {name} stands
    // for.
    static QString sourceName(const platform::FileName &input);

    // Where a result wanted at `wanted` goes under `rule`: there when
    // nothing lies there and it is not in `held` (the outputs of
    // conversions still running); else the next free name for AddNumber
    // (see uniqueFileName()), or nowhere, with the reason, for Skip.
    static OutputChoice choose(const QString &wanted, TakenNames rule,
                               const QSet<QString> &held = {});

    // Why a picture was skipped whose result `path` names something that
    // lies there already, or that a picture of the same batch takes.
    static QString takenReason(const QString &path, bool byThisBatch = false);
};

} // namespace pipeline
