#pragma once

#include <QCoreApplication>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The parts of a picture to pixelate ("areas", the regions a user draws):
// in the picture's own pixels, upright as the list shows it.

namespace pipeline {

class Areas
{
    Q_DECLARE_TR_FUNCTIONS(pipeline::Areas)

public:
    // Why `area` cannot be pixelated, as one phrase; empty when it can. It
    // is refused when it has no width or no height, and, for a picture of
    // `picture` size when one is given, when it lies wholly outside it.
    static QString problem(const QRect &area, QSize picture = {});
};

// The areas as they lie on a picture of `picture` size: each cut to its
// edges, and one outside it or of no width or height dropped; the order
// stays.
QList<QRect> clipAreas(const QList<QRect> &areas, QSize picture);

// The areas a run has to draw, in their order: one that a later one covers
// whole is left out, as the later one is drawn over all of it (so of an
// area given again only the last stays).
QList<QRect> uncoveredAreas(const QList<QRect> &areas);

// The areas of a picture of `original` size on a copy of it reduced to
// `copy`: each widened to whole pixels of the copy, so that nothing of it
// is left out.
QList<QRect> areasOnCopy(const QList<QRect> &areas, QSize original, QSize copy);

// The areas of a picture on the part `cut` of it, in that part's pixels.
QList<QRect> areasOnCut(const QList<QRect> &areas, const QRect &cut);

// `areas` of a picture of size `from` laid on one of size `to` in
// proportion, each kept within the picture and none left empty.
QList<QRect> scaledAreas(const QList<QRect> &areas, QSize from, QSize to);

} // namespace pipeline
