#pragma once

#include <QString>
#include <QStringList>

namespace pipeline {

enum class Effect
{
    Simple,
    Quadtree
};

// The cell count the Quadtree effect gets for a scale of 0 to 100.
int quadtreeM(int scale);

// One run of the G'MIC tool: the arguments it is started with, and the
// command line that stands for them in the log.
struct ToolCommand
{
    QStringList arguments;
    QString commandLine;
};

// "<input> pixelize N -o <output>" or "<input> fx_quadtree 0,M,... -o <output>".
// For a picture reduced by a factor, Simple's scale is multiplied by it
// (and may then have a fraction) so the blocks keep their place. A factor
// down the picture other than the one across (0: the same) is given
// after it: "pixelize X,Y".
ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            double simpleFactor = 1.0, double simpleFactorY = 0.0);

// True when G'MIC reads the path as it stands. Its command language
// substitutes "$name", "{expr}" and "@{...}", splits at commas and pairs
// double quotes, so a path holding such characters must reach it under
// another name.
bool isPlainForTool(const QString &path);

} // namespace pipeline
