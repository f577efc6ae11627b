/*
 * Carries a fixed set of EXIF text entries from a picture file to another picture's encoded bytes,
 * through Exiv2. Reading walks the key list and collects the entries it finds as key and text
 * pairs; writing puts those pairs into a picture opened from memory and returns its new bytes.
 * Exiv2 reports failure by throwing, and both directions turn that into an empty result.
 */
#include "camerainformation.h"

#include "metadatafile.h"

#include <string>

namespace metadata {

// Searches in order and returns the first match; an absent key gives an empty array.
QByteArray CameraInformation::value(const QByteArray &key) const
{
    for (const auto &[entryKey, text] : entries) {
        if (entryKey == key)
            return text;
    }
    return {};
}

const QList<QByteArray> &cameraInformationKeys()
{
    // All of them text entries.
    static const QList<QByteArray> keys = {
        QByteArrayLiteral("Exif.Photo.DateTimeOriginal"),
        QByteArrayLiteral("Exif.Photo.DateTimeDigitized"),
        QByteArrayLiteral("Exif.Image.DateTime"),
        QByteArrayLiteral("Exif.Photo.OffsetTimeOriginal"),
        QByteArrayLiteral("Exif.Photo.OffsetTimeDigitized"),
        QByteArrayLiteral("Exif.Photo.OffsetTime"),
        QByteArrayLiteral("Exif.Image.Make"),
        QByteArrayLiteral("Exif.Image.Model"),
        QByteArrayLiteral("Exif.Image.Copyright"),
    };
    return keys;
}

CameraInformation readCameraInformation(const QString &path)
{
    CameraInformation information;
    try {
        const std::unique_ptr<Exiv2::Image> image = openPictureFile(path);
        const Exiv2::ExifData &exif = image->exifData();
        for (const QByteArray &key : cameraInformationKeys()) {
            // A key that is missing, or stored as anything but ASCII, is skipped without affecting
            // the others.
            const auto found = exif.findKey(Exiv2::ExifKey(key.toStdString()));
            if (found == exif.end() || found->typeId() != Exiv2::asciiString)
                continue;
            const std::string text = found->toString();
            if (!text.empty())
                information.entries.append({key, QByteArray::fromStdString(text)});
        }
    } catch (const std::exception &) {
        // A format the library does not know, or a damaged file: nothing to keep.
        information.entries.clear();
    }
    return information;
}

QByteArray withCameraInformation(const QByteArray &encoded, const CameraInformation &information)
{
    try {
        const std::unique_ptr<Exiv2::Image> image = openPicture(encoded);
        Exiv2::ExifData &exif = image->exifData();
        // Indexing adds the key when the picture lacks it and otherwise replaces its value; other
        // EXIF entries stay.
        for (const auto &[key, text] : information.entries)
            exif[key.toStdString()] = text.toStdString();
        // Until this call the entries exist only in Exiv2's metadata object, so it must precede
        // taking the bytes.
        image->writeMetadata();
        return contentsOf(*image);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace metadata
