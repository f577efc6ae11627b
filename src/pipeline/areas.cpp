#include "areas.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pipeline {

QString Areas::problem(const QRect &area, QSize picture)
{
    if (area.width() <= 0 || area.height() <= 0)
        //: Why a part of a picture to pixelate is refused.
        return tr("the area has no width or height");
    if (picture.isValid() && !area.intersects(QRect(QPoint(), picture)))
        //: Why a part of a picture to pixelate is refused.
        return tr("the area lies outside the picture");
    return {};
}

QList<QRect> clipAreas(const QList<QRect> &areas, QSize picture)
{
    QList<QRect> clipped;
    const QRect bounds(QPoint(), picture);
    for (const QRect &area : areas) {
        // A rectangle of no or negative size is no area, whatever its
        // corners (QRect would normalise it when intersected).
        if (area.width() <= 0 || area.height() <= 0)
            continue;
        const QRect inside = area & bounds;
        if (!inside.isEmpty())
            clipped << inside;
    }
    return clipped;
}

QList<QRect> uncoveredAreas(const QList<QRect> &areas)
{
    QList<QRect> uncovered;
    for (auto area = areas.begin(); area != areas.end(); ++area) {
        if (std::none_of(area + 1, areas.end(),
                         [&area](const QRect &later) { return later.contains(*area); }))
            uncovered << *area;
    }
    return uncovered;
}

QList<QRect> areasOnCopy(const QList<QRect> &areas, QSize original, QSize copy)
{
    if (original == copy || original.isEmpty())
        return clipAreas(areas, copy);
    const double x = double(copy.width()) / original.width();
    const double y = double(copy.height()) / original.height();
    QList<QRect> mapped;
    for (const QRect &area : clipAreas(areas, original)) {
        const QRectF on(area.x() * x, area.y() * y, area.width() * x, area.height() * y);
        mapped << on.toAlignedRect();
    }
    return clipAreas(mapped, copy);
}

QList<QRect> areasOnCut(const QList<QRect> &areas, const QRect &cut)
{
    QList<QRect> mapped;
    for (const QRect &area : areas)
        mapped << area.translated(-cut.topLeft());
    return clipAreas(mapped, cut.size());
}

QList<QRect> scaledAreas(const QList<QRect> &areas, QSize from, QSize to)
{
    QList<QRect> result;
    if (from.isEmpty() || to.isEmpty())
        return result;
    // Edges, not sizes, are scaled, so areas that touch still touch; an
    // area keeps a pixel at least, as a small face is still a face.
    const auto edges = [](int start, int length, int fromLength, int toLength) {
        const auto along = [&](int at) {
            return std::clamp(int(std::lround(double(at) * toLength / fromLength)), 0, toLength);
        };
        const int first = std::min(along(start), toLength - 1);
        return std::pair{first, std::max(along(start + length), first + 1)};
    };
    for (const QRect &area : areas) {
        const QRect inside = area.intersected(QRect(QPoint(), from));
        if (inside.isEmpty())
            continue;
        const auto [left, right] = edges(inside.x(), inside.width(), from.width(), to.width());
        const auto [top, bottom] = edges(inside.y(), inside.height(), from.height(), to.height());
        result << QRect(left, top, right - left, bottom - top);
    }
    return result;
}

} // namespace pipeline
