// The headers the list reads before any decoder: BMP, JPEG, GIF, TIFF and
// WebP files of any bytes.

#include "fuzzcheck.h"

#include "imagelist/pictureheaders.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    const imagelist::BmpLayout bmp = imagelist::examineBmp(device);
    // Each reader has to put the device back at its start, because the next one is handed the same
    // device and nothing here rewinds it.
    FUZZ_CHECK(device.pos() == 0);
    // A negative start means no embedded picture. One starting at 54 with 10 bytes needs a file of
    // at least 64.
    if (bmp.embeddedStart >= 0) {
        FUZZ_CHECK(bmp.isBmp);
        FUZZ_CHECK(bmp.embeddedLength >= 0);
        FUZZ_CHECK(bmp.embeddedStart + bmp.embeddedLength <= bytes.size());
    }
    FUZZ_CHECK(!bmp.plainForTool || (bmp.isBmp && !bmp.endsEarly));

    imagelist::jpegEndsEarly(device);
    FUZZ_CHECK(device.pos() == 0);
    imagelist::gifEndsEarly(device);
    FUZZ_CHECK(device.pos() == 0);
    imagelist::tiffEndsEarly(device);
    FUZZ_CHECK(device.pos() == 0);
    const int orientation = imagelist::webpOrientation(device);
    FUZZ_CHECK(device.pos() == 0);
    // EXIF numbers orientations 1 to 8; 0 is accepted as well.
    FUZZ_CHECK(orientation >= 0 && orientation <= 8);
    return 0;
}
