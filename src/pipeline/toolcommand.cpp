#include "toolcommand.h"

#include "areas.h"
#include "previewregion.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pipeline {

int quadtreeM(int scale)
{
    return (scale - 1) * 4094 / 99 + 2;
}

PixelBlocks pixelBlocks(QSize picture, int blockSize, double factorX, double factorY)
{
    PixelBlocks blocks;
    blocks.picture = picture;
    const int size = std::max(blockSize, 1);
    const auto along = [size](int length, double factor, int *count, int *padded, int *all) {
        length = std::max(length, 1);
        const double block = size / factor; // in pixels of this picture
        // The full-size picture's blocks; the margin keeps a length that is
        // a whole number of blocks from counting one more for a rounding.
        *all = std::max(1, int(std::ceil(length * factor / size - 1e-6)));
        if (block <= 1.0) {
            *count = length;
            *padded = length;
            return;
        }
        *count = *all;
        *padded = std::max(length, int(std::lround(*all * block)));
    };
    int across = 0, down = 0, paddedWidth = 0, paddedHeight = 0, allAcross = 0, allDown = 0;
    along(picture.width(), factorX, &across, &paddedWidth, &allAcross);
    along(picture.height(), factorY == 0.0 ? factorX : factorY, &down, &paddedHeight, &allDown);
    blocks.counts = {across, down};
    blocks.padded = {paddedWidth, paddedHeight};
    blocks.ofOriginal = {allAcross, allDown};
    return blocks;
}

// fx_quadtree's second argument is no size but a number of splits. The tree
// starts from the square on the picture's longer side and each time quarters
// the cell whose colours vary most (the variance of their norm times the
// cell's side); only a cell one pixel wide or high is never split. How small
// the cells get depends on the picture, not on the arguments, as measured
// with the tool: on 256 by 256 pixels of random colours 100 splits left
// cells of 8 pixels and more, but 1000 left some of 1 and 2 beside the 4 and
// 8 an even tree would have; one bright pixel on a plain square of 256 is a
// cell of its own after 8 splits. So with a block size the effect runs on
// the picture shrunk to one pixel a block (the blocks' averages, as Simple
// takes them) and is enlarged back without smoothing: every cell is whole
// blocks. It gets as many splits as leave the tree's square with cells of
// four blocks across on average (a split makes three more cells), so details
// get single blocks and plain areas larger cells; at most the largest
// scale's, as the tool takes milliseconds a split.
int quadtreeSplits(QSize blocks)
{
    const qint64 side = std::max({blocks.width(), blocks.height(), 1});
    return int(std::clamp<qint64>((side * side + 47) / 48, 1, quadtreeM(100)));
}

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QString sizeArgument(QSize size, int interpolation)
{
    return QStringLiteral("%1,%2,1,100%,%3")
        .arg(size.width())
        .arg(size.height())
        .arg(interpolation);
}

// The blocks' averages, one pixel each: the picture widened to hold the
// blocks whole, shrunk by averaging (pixelize's own first step), and the
// blocks that the edges cut brought to the average of their own pixels
// (the widening's black took the rest of their share).
QStringList averagedBlocks(const PixelBlocks &blocks, const QString &selection)
{
    QStringList arguments;
    if (blocks.padded != blocks.picture)
        arguments << QStringLiteral("r") + selection
                  << sizeArgument(blocks.padded, 0) + QStringLiteral(",0");
    arguments << QStringLiteral("r") + selection << sizeArgument(blocks.counts, 2);
    const auto lastBlock = [](int length, int padded, int count, char axis) {
        if (padded == length)
            return QString();
        const double block = double(padded) / count;
        const double inside = length - (count - 1) * block;
        if (inside <= 0 || inside >= block)
            return QString();
        return QStringLiteral("*(%1==%2?%3/%4:1)")
            .arg(QLatin1Char(axis))
            .arg(count - 1)
            .arg(number(block), number(inside));
    };
    const QString share =
        lastBlock(blocks.picture.width(), blocks.padded.width(), blocks.counts.width(), 'x') +
        lastBlock(blocks.picture.height(), blocks.padded.height(), blocks.counts.height(), 'y');
    if (!share.isEmpty())
        arguments << QStringLiteral("f") + selection << QStringLiteral("i") + share;
    return arguments;
}

// Each average back over its block (pixelize's second step), and the
// picture cut to its own size.
QStringList enlargedBack(const PixelBlocks &blocks, const QString &selection)
{
    QStringList arguments{QStringLiteral("r") + selection, sizeArgument(blocks.padded, 1)};
    if (blocks.padded != blocks.picture)
        arguments << QStringLiteral("crop") + selection
                  << QStringLiteral("0,0,%1,%2")
                         .arg(blocks.picture.width() - 1)
                         .arg(blocks.picture.height() - 1);
    return arguments;
}

// The effect on the picture (or on the one image of a local block), with
// Simple's scale given as the tool's argument and Quadtree's splits.
QStringList effectArguments(Effect effect, const QString &simpleArgument, int splits,
                            const PixelBlocks *blocks, bool mayBeTransparent)
{
    if (effect == Effect::Simple && blocks)
        return averagedBlocks(*blocks, {}) + enlargedBack(*blocks, {});
    if (effect == Effect::Simple)
        return {pixelEffect(effect).toolCommand, simpleArgument};
    QStringList arguments;
    const QString argument = QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan").arg(splits);
    // Colours and opacity apart; when there was opacity, the effect's own
    // opaque channel gives way to it.
    const QString selection = mayBeTransparent ? QStringLiteral("[0]") : QString();
    if (blocks)
        arguments = averagedBlocks(*blocks, selection);
    arguments << QString(pixelEffect(effect).toolCommand) + selection << argument;
    if (blocks)
        arguments += enlargedBack(*blocks, selection);
    if (mayBeTransparent) {
        arguments = QStringList{QStringLiteral("split_opacity")} + arguments +
                    QStringList{QStringLiteral("if"),          QStringLiteral("{$!>1}"),
                                QStringLiteral("channels[0]"), QStringLiteral("0,{0,s-2}"),
                                QStringLiteral("append"),      QStringLiteral("c"),
                                QStringLiteral("fi")};
    }
    return arguments;
}

// Where an area's crop lies along one side of the picture, and the whole
// picture's blocks it holds.
struct Span
{
    int from = 0;
    int to = 0;     // past its last pixel
    int padded = 0; // `to` where the picture's edge did not cut its last block
    int blocks = 0;
};

Span spanOf(const BlockGrid &grid, int first, int last, int length)
{
    const int firstBlock = grid.blockAt(first);
    const int endBlock = grid.blockAt(last) + 1;
    Span span;
    span.from = grid.start(firstBlock);
    span.padded = grid.start(endBlock);
    span.to = std::min(span.padded, length);
    span.blocks = endBlock - firstBlock;
    return span;
}

// The grid of blocks of a size in pixels on one side of the picture (see
// pixelBlocks()), or nothing when they are smaller than its pixels.
std::optional<BlockGrid> pixelGrid(int length, int blockSize, double factor)
{
    if (blockSize / factor <= 1.0)
        return std::nullopt;
    const PixelBlocks along = pixelBlocks({length, 1}, blockSize, factor);
    BlockGrid grid;
    grid.length = along.padded.width();
    grid.count = along.counts.width();
    return grid;
}

// What pixelates one area: the part of the picture it is cropped from, and
// the arguments (crop, effect, the crop cut back to the area where it was
// widened to whole blocks), after which it is the last of the pictures;
// drawing it back is left to the caller.
struct AreaRun
{
    QRect cut;
    QStringList arguments;
};

AreaRun areaRun(Effect effect, int scale, const QRect &area, const ToolCommandOptions &options)
{
    const QSize picture(std::max(options.picture.width(), area.right() + 1),
                        std::max(options.picture.height(), area.bottom() + 1));
    const double factorX = options.simpleFactor;
    const double factorY = options.simpleFactorY == 0.0 ? factorX : options.simpleFactorY;
    QRect cut = area;
    QString simpleArgument;
    int splits = 0;
    std::optional<PixelBlocks> blocks;
    if (options.blockSize > 0) {
        const std::optional<BlockGrid> across =
            pixelGrid(picture.width(), options.blockSize, factorX);
        const std::optional<BlockGrid> down =
            pixelGrid(picture.height(), options.blockSize, factorY);
        // Blocks smaller than a pixel leave the picture as it is, as they do
        // on the whole of it.
        Span x{area.left(), area.right() + 1, area.right() + 1, area.width()};
        Span y{area.top(), area.bottom() + 1, area.bottom() + 1, area.height()};
        if (across)
            x = spanOf(*across, area.left(), area.right(), picture.width());
        if (down)
            y = spanOf(*down, area.top(), area.bottom(), picture.height());
        cut = QRect(x.from, y.from, x.to - x.from, y.to - y.from);
        blocks = PixelBlocks{cut.size(),
                             {x.blocks, y.blocks},
                             {x.padded - x.from, y.padded - y.from},
                             {x.blocks, y.blocks}};
        splits = quadtreeSplits(blocks->ofOriginal);
    } else if (effect == Effect::Simple) {
        // The crop holds whole blocks of the picture's grid, and as many
        // blocks as that: a scale of its own along each side.
        const Span x = spanOf(simpleGrid(picture.width(), scale * factorX), area.left(),
                              area.right(), picture.width());
        const Span y = spanOf(simpleGrid(picture.height(), scale * factorY), area.top(),
                              area.bottom(), picture.height());
        cut = QRect(x.from, y.from, x.to - x.from, y.to - y.from);
        simpleArgument = number(100.0 * x.blocks / cut.width()) + QLatin1Char(',') +
                         number(100.0 * y.blocks / cut.height());
    } else {
        // The splits go where the colours vary, over the picture's pixels:
        // the area's share of them leaves its cells the size they have in
        // the whole result.
        const QSize whole = options.whole.isEmpty() ? picture : options.whole;
        const double share =
            double(area.width()) * area.height() / (double(whole.width()) * whole.height());
        splits = std::max(1, int(std::lround(quadtreeM(scale) * share)));
    }
    QStringList arguments{QStringLiteral("+crop[0]"),
                          QStringLiteral("%1,%2,%3,%4")
                              .arg(cut.left())
                              .arg(cut.top())
                              .arg(cut.right())
                              .arg(cut.bottom()),
                          QStringLiteral("local[-1]")};
    arguments += effectArguments(effect, simpleArgument, splits, blocks ? &*blocks : nullptr,
                                 options.mayBeTransparent);
    arguments << QStringLiteral("endlocal");
    if (cut != area) {
        const QRect within = area.translated(-cut.topLeft());
        arguments << QStringLiteral("crop[-1]")
                  << QStringLiteral("%1,%2,%3,%4")
                         .arg(within.left())
                         .arg(within.top())
                         .arg(within.right())
                         .arg(within.bottom());
    }
    return {cut, arguments};
}

// Whether an area's crop would take in pixels an earlier area has been
// drawn over.
bool cropsOverDrawn(const QList<AreaRun> &runs, const QList<QRect> &areas)
{
    for (qsizetype later = 1; later < runs.size(); ++later) {
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            if (areas[earlier].intersects(runs[later].cut))
                return true;
        }
    }
    return false;
}

} // namespace

ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            const ToolCommandOptions &options)
{
    QStringList effectArgs;
    if (options.areas.isEmpty()) {
        const bool inBlocks = options.blockSize > 0;
        const PixelBlocks blocks = inBlocks
                                       ? pixelBlocks(options.picture, options.blockSize,
                                                     options.simpleFactor, options.simpleFactorY)
                                       : PixelBlocks{};
        const double factor = options.simpleFactor;
        QString simpleArgument =
            factor == 1.0 ? QString::number(scale) : QString::number(scale * factor, 'g', 6);
        if (options.simpleFactorY != 0.0 && options.simpleFactorY != factor)
            simpleArgument +=
                QLatin1Char(',') + QString::number(scale * options.simpleFactorY, 'g', 6);
        effectArgs = effectArguments(
            effect, simpleArgument, inBlocks ? quadtreeSplits(blocks.ofOriginal) : quadtreeM(scale),
            inBlocks ? &blocks : nullptr, options.mayBeTransparent);
    } else {
        // Each area is drawn back before the next is cropped, so the tool
        // holds one crop at a time however many areas there are. Where
        // areas overlap, the later one shows the effect on the source's own
        // pixels: when a crop would take in what an earlier area has drawn,
        // the areas are drawn on a copy ([1]) and cropped from the source;
        // the rest of the picture is never touched.
        const QList<QRect> areas = uncoveredAreas(options.areas);
        QList<AreaRun> runs;
        for (const QRect &area : areas)
            runs << areaRun(effect, scale, area, options);
        const bool onCopy = cropsOverDrawn(runs, areas);
        if (onCopy)
            effectArgs << QStringLiteral("[0]");
        const QString drawOn = onCopy ? QStringLiteral("image[1]") : QStringLiteral("image[0]");
        for (qsizetype i = 0; i < runs.size(); ++i)
            effectArgs << runs[i].arguments << drawOn
                       << QStringLiteral("[-1],%1,%2").arg(areas[i].left()).arg(areas[i].top())
                       << QStringLiteral("rm[-1]");
        if (onCopy)
            effectArgs << QStringLiteral("rm[0]");
    }
    ToolCommand result;
    result.arguments = QStringList{input} + effectArgs + QStringList{QStringLiteral("-o"), output};
    result.commandLine = QStringLiteral("gmic \"%1\" %2 -o \"%3\"")
                             .arg(input, effectArgs.join(QLatin1Char(' ')), output);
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
