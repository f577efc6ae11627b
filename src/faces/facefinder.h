#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <variant>

namespace faces {

// Where Debian's opencv-data keeps the face cascades (in its folders
// haarcascades/ and lbpcascades/).
QString defaultCascadeFolder();

// The faces in a picture file, in the picture's own pixels as viewers show
// it (upright, full size): each grown by a margin so that hair, chin and
// ears are inside, clipped to the picture, a face found by more than one
// cascade given once. Searched on a reduced copy for speed: faces smaller
// than 3 % of the picture's longer side are missed. The
// cascades come from the folder given and are loaded once per thread. The
// message, when it fails, says why the picture or a cascade cannot be read.
std::variant<QList<QRect>, QString>
findFaces(const QString &path, const QString &cascadeFolder = defaultCascadeFolder());

// `areas` with each of `faces` that they do not already cover added: a face
// counts as covered when areas hold at least half of it, so searching a
// picture again, or after the user drew its regions, adds no second region
// over the same face.
QList<QRect> withFaces(const QList<QRect> &areas, const QList<QRect> &faces);

} // namespace faces
