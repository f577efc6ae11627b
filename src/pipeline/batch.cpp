#include "batch.h"

namespace pipeline {

QString batchOutputPath(const QString &destination, const QString &input, const QString &format)
{
    const QString name = input.mid(input.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    QString folder = destination;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + base + QLatin1Char('.') + format.toLower();
}

QString resolveDestination(const QString &typed, const QString &home)
{
    if (typed.isEmpty())
        return typed;
    QString path = typed;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        path = home + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

QString batchSummary(int stored, int failed)
{
    QString text = QStringLiteral("%1 converted").arg(stored);
    if (failed > 0)
        text += QStringLiteral(", %1 failed").arg(failed);
    return text;
}

} // namespace pipeline
