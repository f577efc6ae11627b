#pragma once

#include "toolcommand.h"

#include <QImageIOHandler>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace pipeline {

// Simple's blocks along one side of a picture. The tool shrinks the side's
// `length` pixels to round(length * scale / 100) (at least 1) by averaging,
// then enlarges that back to `length` pixels, so the blocks are about
// 100 / scale pixels, not always a whole number: block k covers the pixels
// from ceil(k * length / count) on.
struct BlockGrid
{
    int length = 1;
    int count = 1;

    int start(int block) const; // of block `count` too: `length`
    int blockAt(int x) const;
};
BlockGrid simpleGrid(int length, double scale);

// The part of a `picture` a 1:1 view of `view` device pixels shows: as much
// as fits, centred on `centre` as near as the picture's edges allow.
QRect regionAround(QPoint centre, QSize view, QSize picture);
// The point regionAround() centres `region` on: the same region again.
QPoint regionCentre(const QRect &region);
// The picture's pixel at `fraction` of its width and height (as a point in
// a fitted view of it is), kept within the picture.
QPoint pointAt(QPointF fraction, QSize picture);

// What the effect runs on to show `region` of a picture of `size` at its own
// size: the cut from the picture, and the factors by which Simple's scale
// is multiplied on it across and down (see makeToolCommand()).
//
// For Simple the cut is the region widened to whole blocks of the whole
// picture, and its scale gives it as many blocks as it holds, so its blocks
// are the whole result's: the same pixels, averaged over the same
// rectangles. Where the whole picture's blocks are a whole number of pixels
// the two agree to the pixel; where they are not (the tool averages
// fractions of the pixels on their borders) the cut cannot hold those
// fractions, and a block may differ by a pixel in its extent and slightly
// in its colour. Quadtree divides the picture by what it holds, so on a
// region it is the effect on that part alone, not a piece of the whole
// result: the cut is the region.
//
// With blocks of `blockSize` pixels (0: the scale counts) the cut is the
// region widened to whole blocks under either effect, with factors of 1: a
// cut that starts on a block's edge has the whole picture's blocks, to the
// pixel, and Quadtree's cells fall on them.
struct RegionCut
{
    QRect cut;
    double factorX = 1.0;
    double factorY = 1.0;
};
RegionCut cutForRegion(Effect effect, int scale, const QRect &region, QSize picture,
                       int blockSize = 0);

// The rectangle, in a stored picture of `stored` size, that becomes
// `upright` once the reader has applied `transformation` (as
// QImageReader::setAutoTransform() does): the reader's clip rectangle is
// given before it turns the picture.
QRect storedRect(const QRect &upright, QSize stored,
                 QImageIOHandler::Transformations transformation);

} // namespace pipeline
