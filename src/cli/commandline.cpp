/*
 * Decodes the program's raw arguments, and resolves an argument list to clean absolute paths.
 */
#include "commandline.h"

#include "platform/filenames.h"

namespace cli {

QStringList commandLinePaths(const QStringList &arguments, const QString &workingFolder)
{
    QStringList paths;
    const QDir base(workingFolder);
    // Without a "--" this is -1, which no index matches; a second "--" stays as a path.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"), 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // An empty argument would otherwise resolve to the working folder itself.
        if (i != end && !arguments.at(i).isEmpty())
            paths << QDir::cleanPath(base.absoluteFilePath(arguments.at(i)));
    }
    return paths;
}

QStringList nativeArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << platform::decodeNativePath(QByteArray(argv[i]));
    return arguments;
}

} // namespace cli
