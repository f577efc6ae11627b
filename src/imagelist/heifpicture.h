#pragma once

#include "imagefiles.h"

#include <QImage>
#include <QString>

#include <memory>

class QFile;
struct heif_context;
struct heif_image_handle;

namespace imagelist {

// True when a file's first bytes (a few dozen) say it is a HEIF file: HEIC,
// as phones store photos, or AVIF.
bool isHeif(const QByteArray &head);

// A HEIC or AVIF picture read through libheif. Each picture has a context of
// its own, so pictures are read on several threads at once.
class HeifPicture
{
public:
    HeifPicture();
    ~HeifPicture();
    HeifPicture(const HeifPicture &) = delete;
    HeifPicture &operator=(const HeifPicture &) = delete;

    // Reads the file's headers, not its picture data, and tells the facts
    // they hold. The file stays open for read(). The message, when the
    // headers cannot be read.
    QString open(QFile &file, ImageFacts &facts);

    // The primary picture as viewers show it: turned and mirrored as the
    // file's own properties say (the EXIF orientation counts for nothing in
    // HEIF), 8 bits a channel, with its alpha. Null when it cannot be
    // decoded; errorString() says why.
    QImage read();
    QString errorString() const { return m_error; }

    // Samples of more than 8 bits: the decoder holds them at 16 while it
    // works.
    bool isDeep() const { return m_deep; }

private:
    struct Release
    {
        void operator()(heif_context *context) const;
        void operator()(heif_image_handle *handle) const;
    };
    std::unique_ptr<heif_context, Release> m_context;
    std::unique_ptr<heif_image_handle, Release> m_handle;
    QString m_error;
    bool m_deep = false;
};

} // namespace imagelist
