#pragma once

#include "platform/filenames.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QStringList>

#include <variant>

namespace imagelist {

// True when the path's extension (after the last dot of the file name,
// compared in lower case) is one of the picture types the list takes.
bool isImageFile(const QString &path);

// Why a file cannot be added as a picture before any decoding: that no
// link to a name that is not UTF-8 could be made, the system's message
// when it cannot be reached, "Not a regular file" for folders, pipes,
// sockets and devices. Empty for a regular file or a link to one.
QString refusalReason(const platform::FileName &name);

// What a picture file holds, as far as the list and the tool care.
struct ImageFacts
{
    QSize size;                 // as viewers show it: first frame, upright
    bool severalFrames = false; // an animation or a multi-page file
    // Stored turned or mirrored, with a tag to undo it. Not told of HEIF,
    // whose own turns libheif applies as it decodes.
    bool oriented = false;
    bool cmyk = false;       // a JPEG with four colour components
    bool deep = false;       // more than 8 bits a channel
    bool bmpVariant = false; // a BMP the tool would misread (see BmpLayout)
    bool endsEarly = false;  // the file cuts the picture short; decoders fill the rest
    // WebP, which the tool reads as 16 bits a channel with its alpha turned
    // inside out (and aborts on an animation), and HEIC or AVIF, which it
    // cannot read.
    bool toolMisreads = false;
    // The headers leave room for transparency: an alpha channel, or a
    // palette or colour key that can hold one.
    bool mayBeTransparent = false;
};

// What the list says of a picture it takes: why only part of it can be
// read, or nothing.
QString pictureWarning(const ImageFacts &facts);

// Decodes the first frame to make sure the picture can be read, and keeps
// nothing of it but the facts. A BMP carrying a JPEG or PNG stream is read
// from that stream; HEIC and AVIF through libheif, WebP through Qt with
// its EXIF orientation, which Qt's reader leaves out. Refuses what refusalReason() refuses and
// pictures too large for the memory at hand, without decoding them. The
// message, when it fails, is the decoder's or ours.
std::variant<ImageFacts, QString> inspectImage(const QString &path);

// The same facts from the file's headers alone, without decoding it, and
// the same refusals; the size is the one the headers promise.
std::variant<ImageFacts, QString> probeImage(const QString &path);

// The size inspectImage() finds, or its message.
std::variant<QSize, QString> decodeImageSize(const QString &path);

// The first frame as viewers show it (upright, colours as the decoder
// converts them), with the same refusals as inspectImage().
std::variant<QImage, QString> readImage(const QString &path);

// Whether Qt's QImageReader, set to turn pictures upright, shows the picture
// other than viewers do, or not at all: a HEIC or AVIF, which it cannot
// read, or a WebP turned by its EXIF tag, which it shows as stored. Readers
// outside this module take such a picture from readImage(). Reads the
// file's first bytes (and a WebP's chunk headers) and nothing more.
bool needsOwnDecoder(const QString &path);

// For readers outside this module (a reduced copy for the preview): lets Qt
// decode pictures up to the budget, and refuses one the reader's headers
// say would pass it, with the message the list shows. Empty when it fits.
QString checkDecodeBudget(QImageReader &reader);

// The largest decoded picture accepted, in bytes: a fixed ceiling, lower
// when the system has less memory at hand.
qint64 decodeBudget();

// The files lying directly in a folder (hidden ones too, sub-folders not)
// that isImageFile accepts and that are regular files or links to them, in
// the order a file manager shows them: by name, numbers compared as numbers.
// A name that is not valid UTF-8 is listed too (opened through its link;
// when none could be made, refusalReason() says so). Nothing for a folder
// that cannot be read.
QList<platform::FileName> folderImageFiles(const platform::FileName &folder);

// The pictures a drop or the command line gives: each folder's as
// folderImageFiles() lists them, and the files isImageFile() accepts, in
// the order given. Anything else is left out without a word.
QList<platform::FileName> droppedImageFiles(const QList<platform::FileName> &names);

// "1 file", "0 files", "2 files".
QString countText(int count);

} // namespace imagelist
