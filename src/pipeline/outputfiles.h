#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Storing results: free names, and moves and writes that never replace an
// existing file.

namespace pipeline {

// A path cut before the last dot of its file name: the part before it
// (folder included) and the extension with its dot, empty when the file
// name has no dot.
struct NameParts
{
    QString stem;
    QString extension;
};
NameParts splitExtension(const QString &path);

// The path itself when nothing lies there and it is not in `held`, else
// the first such one of "<base> (2)<ext>", "<base> (3)<ext>", ... in the
// same folder. Creates nothing. Folders and links, dangling ones too, count
// as taken: nothing could be stored there without replacing them. `held`
// names what is about to be stored, such as the outputs of conversions
// still running.
QString uniqueFileName(const QString &fileName, const QSet<QString> &held = {});

enum class PlaceResult
{
    Placed,    // the file is at its destination
    NameTaken, // something already lies at the destination; nothing changed
    Failed,    // the file could not be placed; nothing is left at the destination
};

// A result is written beside its destination under no name (or, where the
// file system has no unnamed files, under a hidden temporary one) and
// given its name only once whole, without replacing anything: whatever
// moment the program dies, the name holds nothing or the whole file. What
// could not be placed is removed. `error`, when given, receives the
// system's errno of a failure (0 for any other outcome).

// Moves a file to a destination that must not exist yet: a rename where
// source and destination share a file system, else a copy and a delete.
// Never replaces an existing file, also one that appears meanwhile.
PlaceResult moveWithoutReplacing(const QString &from, const QString &to, int *error = nullptr);

// Creates `to` with the given bytes; never replaces an existing file.
PlaceResult writeNewFile(const QString &to, const QByteArray &bytes, int *error = nullptr);

// Stores a file under `wanted` or, when that name is taken, also by
// something appearing meanwhile, under the next free name uniqueFileName()
// gives then. The path it went to; empty when it could not be stored, and
// then nothing is left at any of the names.
QString moveToFreeName(const QString &from, const QString &wanted, int *error = nullptr);
QString writeToFreeName(const QByteArray &bytes, const QString &wanted, int *error = nullptr);

// The steps of writing a file into place, for tests that fail one or end
// the process at one.
enum class StoreStep
{
    Unnamed, // opening the file with no name
    Named,   // opening it under a hidden temporary name instead
    Writing, // before each piece of the contents
    Placing, // giving it its name
};
// Called before each step: 0 lets it go on, an errno fails it as the
// system would with that error (EOPNOTSUPP at Unnamed: as a file system
// without unnamed files). Null, as it starts: every step goes on.
using StoreSeam = int (*)(StoreStep step);
void setStoreSeam(StoreSeam seam);

// Removes a tool result and the frame files the tool writes beside it when
// it reads several frames ("<base>_000000<ext>", "<base>_000001<ext>", ...).
void removeResultAndFrames(const QString &result);

} // namespace pipeline
