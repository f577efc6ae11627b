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

// What a tool run may need beside the effect and the paths.
struct ToolCommandOptions
{
    // For a picture reduced by a factor, Simple's scale is multiplied by
    // it (and may then have a fraction) so the blocks keep their place. A
    // factor down the picture other than the one across (0: the same) is
    // given after it: "pixelize X,Y".
    double simpleFactor = 1.0;
    double simpleFactorY = 0.0;
    // The picture may have an alpha channel. Quadtree's command fills
    // transparent areas with opaque black, so it then works on the colours
    // alone and the picture's own alpha goes back in afterwards; G'MIC
    // decides when it has loaded the picture, so an opaque picture's result
    // stays what the plain command gives.
    bool mayBeTransparent = false;
};

// "<input> pixelize N -o <output>" or "<input> fx_quadtree 0,M,... -o <output>".
ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            const ToolCommandOptions &options = {});

// True when G'MIC reads the path as it stands. Its command language
// substitutes "$name", "{expr}" and "@{...}", splits at commas and pairs
// double quotes, so a path holding such characters must reach it under
// another name.
bool isPlainForTool(const QString &path);

} // namespace pipeline
