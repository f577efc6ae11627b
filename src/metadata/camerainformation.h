#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <utility>

namespace metadata {

// When and with what a picture was taken, and whose it is: the EXIF
// entries a result keeps when the user asks for them. Never where it was
// taken (no GPS entry), nor its thumbnail (the picture before the effect),
// nor its orientation (the tool's result is upright already).
struct CameraInformation
{
    // EXIF keys (such as "Exif.Image.Make") and their text.
    QList<std::pair<QByteArray, QByteArray>> entries;

    bool isEmpty() const { return entries.isEmpty(); }
    QByteArray value(const QByteArray &key) const;
};

// The keys kept: the dates (and their time zones), the camera's make and
// model, the copyright.
const QList<QByteArray> &cameraInformationKeys();

// What the picture file holds of them; empty when nothing, or the file
// cannot be read.
CameraInformation readCameraInformation(const QString &path);

// A JPEG, PNG, WebP or TIFF picture's bytes with the entries written into
// its EXIF block, pixels untouched. Empty when they cannot be written.
QByteArray withCameraInformation(const QByteArray &encoded, const CameraInformation &information);

} // namespace metadata

Q_DECLARE_METATYPE(metadata::CameraInformation)
