#pragma once

// The metadata library as this module uses it (not for other modules).

#include <QString>

#include <exiv2/exiv2.hpp>

#include <memory>

namespace metadata {

// Sets the library up once: its XMP parser must be before any thread uses
// it, and its warnings, written to standard error, mean nothing to a user.
void prepareMetadataLibrary();

// The picture file at `path`, its metadata read. Throws the library's
// exceptions (std::exception) for a file it cannot read.
std::unique_ptr<Exiv2::Image> openPictureFile(const QString &path);

// The encoded picture in memory, its metadata read; throws as above.
std::unique_ptr<Exiv2::Image> openPicture(const QByteArray &encoded);

// The bytes a picture opened in memory holds now, after writeMetadata().
QByteArray contentsOf(Exiv2::Image &image);

} // namespace metadata
