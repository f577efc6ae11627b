#include "toolcommand.h"

namespace pipeline {

int quadtreeM(int scale)
{
    return (scale - 1) * 4094 / 99 + 2;
}

ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            const ToolCommandOptions &options)
{
    QStringList effectArguments;
    if (effect == Effect::Simple) {
        const double factor = options.simpleFactor;
        QString argument =
            factor == 1.0 ? QString::number(scale) : QString::number(scale * factor, 'g', 6);
        if (options.simpleFactorY != 0.0 && options.simpleFactorY != factor)
            argument += QLatin1Char(',') + QString::number(scale * options.simpleFactorY, 'g', 6);
        effectArguments = {QStringLiteral("pixelize"), argument};
    } else {
        const QString argument =
            QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan").arg(quadtreeM(scale));
        if (options.mayBeTransparent) {
            // Colours and opacity apart; when there was opacity, the
            // effect's own opaque channel gives way to it.
            effectArguments = {QStringLiteral("split_opacity"),
                               QStringLiteral("fx_quadtree[0]"),
                               argument,
                               QStringLiteral("if"),
                               QStringLiteral("{$!>1}"),
                               QStringLiteral("channels[0]"),
                               QStringLiteral("0,{0,s-2}"),
                               QStringLiteral("append"),
                               QStringLiteral("c"),
                               QStringLiteral("fi")};
        } else {
            effectArguments = {QStringLiteral("fx_quadtree"), argument};
        }
    }
    ToolCommand result;
    result.arguments =
        QStringList{input} + effectArguments + QStringList{QStringLiteral("-o"), output};
    result.commandLine = QStringLiteral("gmic \"%1\" %2 -o \"%3\"")
                             .arg(input, effectArguments.join(QLatin1Char(' ')), output);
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
