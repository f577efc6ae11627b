#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace pipeline {

class PrivateFolder;

// The folders a batch writes into, checked before it starts, so that a
// mistake shows once, with its reason, and not as one failure per picture
// or as results landing where nobody looks.
class BatchFolders
{
    Q_DECLARE_TR_FUNCTIONS(pipeline::BatchFolders)

public:
    // The folder a destination typed by the user names, or why it names
    // none (`refusal`, one sentence). "~" alone or before a separator
    // stands for the home folder; anything else must be a full path: a
    // relative one is refused, never taken from wherever the program runs.
    struct Typed
    {
        QString folder; // clean and absolute; empty when refused
        QString refusal;
    };
    static Typed typedDestination(const QString &typed, const QString &home = QDir::homePath());

    // Makes `folder` (absolute) and the folders above it when missing, and
    // checks that a new file can be made in it. Why not, as one sentence,
    // or an empty text.
    static QString prepareDestination(const QString &folder);

    // What stands in the way of a batch storing into `destination` with
    // the tool working in `temp`: the private folder's own failure, else
    // prepareDestination(). Empty when the batch may start.
    static QString problem(const QString &destination, const PrivateFolder &temp);
};

} // namespace pipeline
