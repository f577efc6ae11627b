/*
 * Opens pictures from disk or from memory with their metadata already read, and copies an image's
 * current bytes back out; both ways of opening run the one-time library setup first.
 */
#include "metadatafile.h"

#include "platform/filenames.h"

#include <QFileInfo>

#include <string>

namespace metadata {

void prepareMetadataLibrary()
{
    // Threads that arrive together wait here until the first has finished the setup.
    static const bool prepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true); // HEIF and AVIF
        return Exiv2::XmpParser::initialize();
    }();
    Q_UNUSED(prepared);
}

std::unique_ptr<Exiv2::Image> openPictureFile(const QString &path)
{
    prepareMetadataLibrary();
    // An absolute path is always read as a file, never as an address.
    const std::string file =
        platform::encodeNativePath(QFileInfo(path).absoluteFilePath()).toStdString();
    // The library still hands its images over in an auto_ptr.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(file, false).release());
    // The pointer already owns the image, so it is freed if this throws.
    image->readMetadata();
    return image;
}

std::unique_ptr<Exiv2::Image> openPicture(const QByteArray &encoded)
{
    prepareMetadataLibrary();
    std::unique_ptr<Exiv2::Image> image(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()),
                                  static_cast<long>(encoded.size()))
            .release());
    image->readMetadata();
    return image;
}

QByteArray contentsOf(Exiv2::Image &image)
{
    Exiv2::BasicIo &io = image.io();
    // Opening also rewinds to the start, so the read below covers everything.
    if (io.open() != 0)
        return {};
    QByteArray bytes(qsizetype(io.size()), Qt::Uninitialized);
    const long read =
        io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), static_cast<long>(bytes.size()));
    io.close();
    // A short read, say 900 of 1000 bytes, gives an empty array, as the tail would be
    // uninitialised.
    return read == bytes.size() ? bytes : QByteArray();
}

} // namespace metadata
