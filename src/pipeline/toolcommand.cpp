#include "toolcommand.h"

#include <algorithm>
#include <cmath>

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

} // namespace

ToolCommand makeToolCommand(Effect effect, int scale, const QString &input, const QString &output,
                            const ToolCommandOptions &options)
{
    const bool inBlocks = options.blockSize > 0;
    const PixelBlocks blocks = inBlocks ? pixelBlocks(options.picture, options.blockSize,
                                                      options.simpleFactor, options.simpleFactorY)
                                        : PixelBlocks{};
    QStringList effectArguments;
    if (effect == Effect::Simple && inBlocks) {
        effectArguments = averagedBlocks(blocks, {}) + enlargedBack(blocks, {});
    } else if (effect == Effect::Simple) {
        const double factor = options.simpleFactor;
        QString argument =
            factor == 1.0 ? QString::number(scale) : QString::number(scale * factor, 'g', 6);
        if (options.simpleFactorY != 0.0 && options.simpleFactorY != factor)
            argument += QLatin1Char(',') + QString::number(scale * options.simpleFactorY, 'g', 6);
        effectArguments = {QStringLiteral("pixelize"), argument};
    } else {
        const QString argument =
            QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan")
                .arg(inBlocks ? quadtreeSplits(blocks.ofOriginal) : quadtreeM(scale));
        // Colours and opacity apart; when there was opacity, the effect's
        // own opaque channel gives way to it.
        const QString selection = options.mayBeTransparent ? QStringLiteral("[0]") : QString();
        if (inBlocks)
            effectArguments = averagedBlocks(blocks, selection);
        effectArguments << QStringLiteral("fx_quadtree") + selection << argument;
        if (inBlocks)
            effectArguments += enlargedBack(blocks, selection);
        if (options.mayBeTransparent) {
            effectArguments =
                QStringList{QStringLiteral("split_opacity")} + effectArguments +
                QStringList{QStringLiteral("if"),          QStringLiteral("{$!>1}"),
                            QStringLiteral("channels[0]"), QStringLiteral("0,{0,s-2}"),
                            QStringLiteral("append"),      QStringLiteral("c"),
                            QStringLiteral("fi")};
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
