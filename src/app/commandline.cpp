/*
 * Makes the arguments after the first into absolute, cleaned paths, relative ones taken from the
 * given folder, and drops empty ones.
 */
#include "commandline.h"

namespace app {

QStringList commandLinePaths(const QStringList &arguments, const QString &workingFolder)
{
    QStringList paths;
    const QDir base(workingFolder);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).isEmpty())
            paths << QDir::cleanPath(base.absoluteFilePath(arguments.at(i)));
    }
    return paths;
}

} // namespace app
