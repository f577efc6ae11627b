#include "toolcommand.h"

namespace pipeline {

int quadtreeM(int scale)
{
    return (scale - 1) * 4094 / 99 + 2;
}

ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            double simpleFactor, double simpleFactorY)
{
    QString command;
    QString argument;
    if (effect == Effect::Simple) {
        command = QStringLiteral("pixelize");
        argument = simpleFactor == 1.0 ? QString::number(scale)
                                       : QString::number(scale * simpleFactor, 'g', 6);
        if (simpleFactorY != 0.0 && simpleFactorY != simpleFactor)
            argument += QLatin1Char(',') + QString::number(scale * simpleFactorY, 'g', 6);
    } else {
        command = QStringLiteral("fx_quadtree");
        argument = QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan").arg(quadtreeM(scale));
    }
    ToolCommand result;
    result.arguments = {input, command, argument, QStringLiteral("-o"), output};
    result.commandLine =
        QStringLiteral("gmic \"%1\" %2 %3 -o \"%4\"").arg(input, command, argument, output);
    return result;
}

bool isPlainForTool(const QString &path)
{
    static const QString allowed = QStringLiteral(" /._-+()[]~!#%&'^=:;");
    if (path.isEmpty() || path.startsWith(QLatin1Char('-')))
        return false;
    for (QChar c : path) {
        if (!c.isLetterOrNumber() && !allowed.contains(c))
            return false;
    }
    return true;
}

} // namespace pipeline
