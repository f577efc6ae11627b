/*
 * Works out which pixels of a picture are needed to show part of it at full size. A view and a
 * centre give a region, `cutForRegion()` widens it to whole blocks where the effect or block size
 * calls for that, and `storedRect()` carries an upright rectangle back to the picture as stored.
 * The functions share no state, and rectangles are clamped to or intersected with the picture's
 * bounds before blocks are counted.
 */
#include "previewregion.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pipeline {

// Adding `count - 1` rounds the division up: with length 10 and count 3, blocks start at 0, 4 and
// 7, and `start(3)` gives 10.
int BlockGrid::start(int block) const
{
    // The tool enlarges the blocks back by taking, for pixel x, block
    // floor(x * count / length).
    return int((qint64(block) * length + count - 1) / count);
}

int BlockGrid::blockAt(int x) const
{
    return int(qint64(x) * count / length);
}

BlockGrid simpleGrid(int length, double scale)
{
    BlockGrid grid;
    grid.length = std::max(1, length);
    // At least one block, since `start()` divides by the count.
    grid.count = std::max(1, int(std::floor(grid.length * scale / 100 + 0.5)));
    return grid;
}

QRect regionAround(QPoint centre, QSize view, QSize picture)
{
    if (view.isEmpty() || picture.isEmpty())
        return {};
    const QSize size = view.boundedTo(picture);
    // `size` is bounded by the picture, so the upper limit can't fall below 0, as `std::clamp`
    // requires.
    const int x = std::clamp(centre.x() - size.width() / 2, 0, picture.width() - size.width());
    const int y = std::clamp(centre.y() - size.height() / 2, 0, picture.height() - size.height());
    return {QPoint(x, y), size};
}

QPoint regionCentre(const QRect &region)
{
    // Halves as `regionAround()` does, so odd sizes come back unshifted too.
    return {region.x() + region.width() / 2, region.y() + region.height() / 2};
}

QPoint pointAt(QPointF fraction, QSize picture)
{
    if (picture.isEmpty())
        return {};
    return {std::clamp(int(std::floor(fraction.x() * picture.width())), 0, picture.width() - 1),
            std::clamp(int(std::floor(fraction.y() * picture.height())), 0, picture.height() - 1)};
}

RegionCut cutForRegion(Effect effect, int scale, const QRect &region, QSize picture, int blockSize)
{
    RegionCut result;
    result.cut = region & QRect(QPoint(), picture);
    if (blockSize > 0 && !result.cut.isEmpty()) {
        const auto down = [blockSize](int x) { return x / blockSize * blockSize; };
        const QPoint from(down(result.cut.left()), down(result.cut.top()));
        // `right()` is the last pixel inside: with blocks of 8, pixels 10 to 20 widen to 8 to 23.
        // The picture's edge may then cut the last block short.
        const QPoint to(down(result.cut.right()) + blockSize,
                        down(result.cut.bottom()) + blockSize);
        result.cut = QRect(from, to - QPoint(1, 1)) & QRect(QPoint(), picture);
        return result;
    }
    if (effect != Effect::Simple || scale <= 0 || result.cut.isEmpty())
        return result;
    const QRect inside = result.cut;
    // One side: the whole blocks that hold the region's pixels, and the
    // scale that gives the cut as many blocks as it holds.
    const auto alongSide = [scale](int length, int first, int last, int *from, int *to) {
        const BlockGrid grid = simpleGrid(length, scale);
        const int firstBlock = grid.blockAt(first);
        const int endBlock = grid.blockAt(last) + 1;
        *from = grid.start(firstBlock);
        *to = grid.start(endBlock);
        // Length 10 at scale 30 has 3 blocks; pixels 4 to 5 widen to 4 to 6, one block in 3
        // pixels, so the factor is 33.3 / 30, about 1.11.
        return 100.0 * (endBlock - firstBlock) / (*to - *from) / scale;
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    result.factorX = alongSide(picture.width(), inside.left(), inside.right(), &left, &right);
    result.factorY = alongSide(picture.height(), inside.top(), inside.bottom(), &top, &bottom);
    result.cut = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return result;
}

QRect storedRect(const QRect &upright, QSize stored,
                 QImageIOHandler::Transformations transformation)
{
    // The reader mirrors and flips first, then turns a quarter clockwise
    // (a quarter anticlockwise is both mirrors and the quarter turn).
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    QTransform toUpright(mirror ? -1 : 1, 0, 0, flip ? -1 : 1, mirror ? stored.width() : 0,
                         flip ? stored.height() : 0);
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        toUpright *= QTransform(0, 1, -1, 0, stored.height(), 0);
    // Mapped as a `QRectF`, whose edges lie between pixels, so mirroring shifts nothing by one.
    // For a quarter turn of a 40 x 30 picture, upright (0, 0) sized 10 x 5 becomes (0, 20) sized 5
    // x 10.
    return toUpright.inverted().mapRect(QRectF(upright)).toAlignedRect();
}

} // namespace pipeline
