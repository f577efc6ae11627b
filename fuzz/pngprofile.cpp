// A source's colour profile, whatever bytes it carries, put into a PNG
// result and used to show the preview's colours.

#include "fuzzcheck.h"

#include "metadata/colourprofile.h"

#include <QBuffer>
#include <QImage>

namespace {

QByteArray png(QImage::Format format)
{
    QImage image(5, 3, format);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QByteArray colourPng = png(QImage::Format_RGB32);
    static const QByteArray greyPng = png(QImage::Format_Grayscale8);
    const metadata::ColourProfile profile = metadata::ColourProfile::fromIcc(fuzzBytes(data, size));
    for (const QByteArray &plain : {colourPng, greyPng}) {
        const QByteArray tagged = metadata::pngWithColourProfile(plain, profile);
        if (tagged.isEmpty())
            continue;
        FUZZ_CHECK(!profile.isEmpty());
        // The pixels stay as they were.
        QImage read;
        FUZZ_CHECK(read.loadFromData(tagged, "PNG"));
        FUZZ_CHECK(read.size() == QSize(5, 3));
        FUZZ_CHECK(tagged.endsWith(plain.right(12))); // the IEND chunk
    }
    profile.colorSpace();
    const QImage shown = profile.toSrgb(QImage::fromData(colourPng, "PNG"));
    FUZZ_CHECK(shown.isNull() || shown.size() == QSize(5, 3));
    return 0;
}
