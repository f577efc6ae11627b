#pragma once

#include "effects.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pipeline {

// The cell count the Quadtree effect gets for a scale of 0 to 100.
int quadtreeM(int scale);

// The largest block, in pixels, a picture can be given instead of a scale.
constexpr int MaxBlockSize = 200;

// Blocks of a size in pixels laid from a picture's top-left corner, the
// last ones cut by its right and bottom edges: where the tool averages them
// on the picture, or on a copy of it reduced by a factor.
struct PixelBlocks
{
    QSize picture; // what the tool runs on
    QSize counts;  // the blocks across and down it averages there
    // The picture widened with transparent black to hold the blocks whole;
    // the picture's own size when they fit.
    QSize padded;
    QSize ofOriginal; // the blocks across and down of the picture at full size
};

// The blocks of `blockSize` pixels of a picture that the tool gets as
// `picture`, reduced from its full size by `factorX` across and `factorY`
// down (0: `factorX`). Blocks that come out smaller than a pixel of the
// copy are its pixels: there the picture shows as it is.
PixelBlocks pixelBlocks(QSize picture, int blockSize, double factorX = 1.0, double factorY = 0.0);

// Quadtree's precision for a picture of `blocks` across and down (see
// makeToolCommand()).
int quadtreeSplits(QSize blocks);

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
    // given after it: "pixelize X,Y". Blocks in pixels are divided by them,
    // under either effect.
    double simpleFactor = 1.0;
    double simpleFactorY = 0.0;
    // The picture may have an alpha channel. Quadtree's command fills
    // transparent areas with opaque black, so it then works on the colours
    // alone and the picture's own alpha goes back in afterwards; G'MIC
    // decides when it has loaded the picture, so an opaque picture's result
    // stays what the plain command gives.
    bool mayBeTransparent = false;
    // Blocks of this many pixels of the picture at full size in place of
    // the scale (0: the scale counts), and the size of the picture the tool
    // gets, which they are laid on (see pixelBlocks()).
    int blockSize = 0;
    QSize picture = {};
    // The parts of the picture to pixelate, within it (see clipAreas()), in
    // the pixels of the picture the tool gets, which `picture` must then
    // give; empty: the whole picture. One that a later one covers costs
    // nothing (see uncoveredAreas()).
    QList<QRect> areas = {};
    // With areas on a part cut from a larger picture at the same scale (a
    // 1:1 preview): that picture's size, so that Quadtree's cells keep the
    // whole result's size; empty: `picture`.
    QSize whole = {};
};

// "<input> pixelize N -o <output>" or "<input> fx_quadtree 0,M,... -o <output>";
// with a block size, the effect on the blocks' averages. With areas, each
// in turn is cropped from the picture, gets the effect, and is drawn back
// in its place, all in the one command:
// "<input> +crop[0] ... local[-1] <effect> endlocal image[0] [-1],X,Y rm[-1] ... -o <output>";
// when a crop would take in an earlier area's pixels, they are drawn on a
// copy instead: "<input> [0] ... image[1] [-1],X,Y rm[-1] ... rm[0] -o <output>".
// An area's crop is widened to whole blocks of the picture's own grid, so
// its blocks are the whole result's (and only the area is drawn back);
// Quadtree without a block size gets the share of M that the area's pixels
// are of the picture's.
ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            const ToolCommandOptions &options = {});

// True when G'MIC reads the path as it stands. Its command language
// substitutes "$name", "{expr}" and "@{...}", splits at commas and pairs
// double quotes, so a path holding such characters must reach it under
// another name.
bool isPlainForTool(const QString &path);

} // namespace pipeline
