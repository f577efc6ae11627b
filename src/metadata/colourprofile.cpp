/*
 * Handles ICC profiles in three ways: reads them from picture files, converts pixels to sRGB, and
 * embeds them in PNG data. Little CMS opens the profile and classes it as RGB, grey or other, and
 * that class decides what the later steps accept. The PNG part edits the chunks directly and
 * leaves the pixel data as it was. Failures come back as empty values, not exceptions.
 */
#include "colourprofile.h"

#include "metadatafile.h"

#include <QColorSpace>
#include <QtEndian>

#include <lcms2.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

namespace metadata {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a profile that failed to open is
// never closed.
struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

ProfileHandle openProfile(const QByteArray &icc)
{
    return ProfileHandle(
        cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
}

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
// This comes to 33, the offset at which the chunk after IHDR begins.
constexpr qsizetype PngHeaderEnd = 8 + 4 + 4 + 13 + 4; // signature, IHDR chunk

// A PNG chunk: length, type, data, and the CRC of type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    // The CRC starts 4 bytes in because PNG leaves the length field out of it. The inner call with
    // a null buffer yields zlib's starting value.
    const uLong crc =
        crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.constData() + 4),
              static_cast<uInt>(type.size() + data.size()));
    QByteArray crcBytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc), crcBytes.data());
    return chunk + crcBytes;
}

// True when a chunk before the picture data names a profile or sRGB.
bool saysWhatItsColoursAre(const QByteArray &png)
{
    // Starts behind the 8-byte signature; the bound guarantees that a chunk's length and type can
    // both be read.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "iCCP" || type == "sRGB")
            return true;
        if (type == "IDAT")
            return false;
        // The 12 bytes are length, type and CRC, which the length field does not count. IHDR at 8
        // with 13 data bytes leads to 8 + 12 + 13 = 33.
        at += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + at));
    }
    return false;
}

// Right after the header, as PNG asks, in a PNG that has none.
QByteArray pngWithProfile(const QByteArray &png, const ColourProfile &profile)
{
    if (png.size() <= PngHeaderEnd || png.mid(12, 4) != "IHDR")
        return {};
    // IHDR's data starts at 16; width and height take 8 bytes and the bit depth one, which puts
    // the colour type at 25. Types 0 and 4 are grey without and with alpha; the rest, palette
    // pictures included, count as RGB. A profile of the other kind, or of class Other, is refused.
    const int colourType = uchar(png[25]);
    const bool gray = colourType == 0 || colourType == 4;
    if ((gray ? ColourProfile::Space::Gray : ColourProfile::Space::Rgb) != profile.space())
        return {};
    if (saysWhatItsColoursAre(png))
        return {};
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then
    // overwrites packedSize with the length really used, which the truncation below relies on.
    uLongf packedSize = compressBound(static_cast<uLong>(profile.icc().size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(profile.icc().constData()),
                  static_cast<uLong>(profile.icc().size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.truncate(qsizetype(packedSize));
    // The profile's name, its end, and the one compression method there is.
    const QByteArray data = QByteArrayLiteral("ICC profile") + QByteArray(2, '\0') + packed;
    // PNG wants iCCP before both the palette and the picture data, and directly behind IHDR
    // satisfies both.
    return png.left(PngHeaderEnd) + pngChunk("iCCP", data) + png.mid(PngHeaderEnd);
}

} // namespace

// The bytes are kept only once Little CMS has opened them; otherwise the default profile is
// returned.
ColourProfile ColourProfile::fromIcc(const QByteArray &icc)
{
    ColourProfile profile;
    const ProfileHandle handle = openProfile(icc);
    if (!handle)
        return profile;
    profile.m_icc = icc;
    switch (cmsGetColorSpace(handle.get())) {
    case cmsSigRgbData:
        profile.m_space = Space::Rgb;
        break;
    case cmsSigGrayData:
        profile.m_space = Space::Gray;
        break;
    // CMYK, for example, ends here: its bytes are kept, but toSrgb() and pngWithProfile() both
    // turn it down.
    default:
        profile.m_space = Space::Other;
        break;
    }
    return profile;
}

QColorSpace ColourProfile::colorSpace() const
{
    return m_space == Space::Rgb ? QColorSpace::fromIccProfile(m_icc) : QColorSpace();
}

// Reads the pixels as values in this profile, whatever colour space the image itself is tagged
// with. A null image comes back for a null input, an unsupported class or a failed transform.
QImage ColourProfile::toSrgb(const QImage &image) const
{
    if (image.isNull() || (m_space != Space::Rgb && m_space != Space::Gray))
        return {};
    const ProfileHandle source = openProfile(m_icc);
    const ProfileHandle srgb(cmsCreate_sRGBProfile());
    if (!source || !srgb)
        return {};
    const bool alpha = image.hasAlphaChannel();
    // Both formats hold 32 bits a pixel with colours not premultiplied by alpha, so the transform
    // sees the true colour values.
    QImage result = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    result.setColorSpace({}); // what is left untagged is taken for sRGB
    const int width = result.width();
    if (m_space == Space::Rgb) {
        // In place, in Qt's byte order of a 32-bit pixel; alpha (or the
        // unused byte, 255) is copied.
        const TransformHandle transform(cmsCreateTransform(source.get(), TYPE_BGRA_8, srgb.get(),
                                                           TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                                           cmsFLAGS_COPY_ALPHA));
        if (!transform)
            return {};
        for (int y = 0; y < result.height(); ++y) {
            uchar *line = result.scanLine(y);
            // The count is in pixels, not bytes.
            cmsDoTransform(transform.get(), line, line, static_cast<cmsUInt32Number>(width));
        }
        return result;
    }
    // A grey profile describes one channel: the picture's grey, whatever
    // the effect made of it, becomes sRGB colours.
    const TransformHandle transform(cmsCreateTransform(source.get(), TYPE_GRAY_8, srgb.get(),
                                                       TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
    if (!transform)
        return {};
    // One row's worth of each, reused for every line: one byte a pixel going in, three coming out.
    std::vector<uchar> grays(static_cast<size_t>(width));
    std::vector<uchar> colours(static_cast<size_t>(width) * 3);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        // qGray weighs the channels as (11 r + 16 g + 5 b) / 32, so pure red (255, 0, 0) becomes
        // 87.
        for (int x = 0; x < width; ++x)
            grays[size_t(x)] = uchar(qGray(line[x]));
        cmsDoTransform(transform.get(), grays.data(), colours.data(),
                       static_cast<cmsUInt32Number>(width));
        for (int x = 0; x < width; ++x) {
            const uchar *rgb = colours.data() + size_t(x) * 3;
            // The alpha is taken from the old pixel before it is overwritten, as the transform's
            // output has none.
            line[x] = qRgba(rgb[0], rgb[1], rgb[2], qAlpha(line[x]));
        }
    }
    return result;
}

ColourProfile readColourProfile(const QString &path)
{
    try {
        const std::unique_ptr<Exiv2::Image> image = openPictureFile(path);
        if (!image->iccProfileDefined())
            return {};
        // The buffer belongs to the Exiv2 image, so the bytes are copied into a QByteArray that
        // can outlive it.
        const Exiv2::DataBuf *icc = image->iccProfile();
        return ColourProfile::fromIcc(
            QByteArray(reinterpret_cast<const char *>(icc->pData_), qsizetype(icc->size_)));
    } catch (const std::exception &) {
        // A format it does not know, or a damaged file: no profile to read.
        return {};
    }
}

QByteArray pngWithColourProfile(const QByteArray &png, const ColourProfile &profile)
{
    // The view is limited to 8 bytes because the array also holds the literal's terminating zero.
    if (profile.isEmpty() || !png.startsWith(QByteArrayView(PngSignature, 8)))
        return {};
    return pngWithProfile(png, profile);
}

} // namespace metadata
