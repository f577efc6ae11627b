/*
 * Turns a QImage into a HEIC or AVIF file and back through libheif's C interface. Writing copies
 * the pixels into a libheif image, encodes that into a context and saves the context; reading goes
 * from context to primary handle to decoded pixels. What libheif allocates is held by owning
 * pointers, so the early returns release it too.
 */
#include "heiffiles.h"

#include <QFile>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

// The release function is part of the pointer's type, so each alias below is tied to the one call
// that frees its kind of object.
template <auto Free> struct Freer
{
    template <typename T> void operator()(T *p) const { Free(p); }
};
template <typename T, auto Free> using Owned = std::unique_ptr<T, Freer<Free>>;

using Context = Owned<heif_context, heif_context_free>;
using Encoder = Owned<heif_encoder, heif_encoder_release>;
using Image = Owned<heif_image, heif_image_release>;
using Handle = Owned<const heif_image_handle, heif_image_handle_release>;
using EncodingOptions = Owned<heif_encoding_options, heif_encoding_options_free>;
using DecodingOptions = Owned<heif_decoding_options, heif_decoding_options_free>;

void initialise()
{
    // A local static is set up once, even with several threads, so later calls do not initialise
    // libheif again.
    static const bool done = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(done)
}

// Copies the text, as the message may belong to a context that is freed when the caller returns.
QString wordsOf(const heif_error &error)
{
    return QString::fromUtf8(error.message);
}

// The picture's pixels in libheif's interleaved form.
Image interleaved(const QImage &stored, bool deep)
{
    const bool alpha = stored.hasAlphaChannel();
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *made = nullptr;
    heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, chroma, &made);
    Image image(made);
    heif_image_add_plane(made, heif_channel_interleaved, stored.width(), stored.height(),
                         deep ? 10 : 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(made, heif_channel_interleaved, &stride);
    const qsizetype channels = alpha ? 4 : 3;
    // Both formats hold four samples a pixel in the order R, G, B, A, so the loop reads in steps
    // of four even when alpha is left out of the target.
    const QImage source =
        stored.convertToFormat(deep ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    for (int y = 0; y < stored.height(); ++y) {
        const uchar *line = source.constScanLine(y);
        // Rows are found by libheif's stride, which may be larger than the pixels need.
        uint8_t *row = plane + qsizetype(y) * stride;
        for (qsizetype x = 0; x < stored.width(); ++x) {
            for (qsizetype c = 0; c < channels; ++c) {
                if (deep) {
                    quint16 sample = 0;
                    std::memcpy(&sample, line + (x * 4 + c) * 2, 2);
                    // Keeps the top ten of sixteen bits, then stores the low byte first as the _LE
                    // layouts ask: 65535 becomes 1023, written as 0xFF, 0x03. Without alpha, green
                    // of pixel 2 goes from byte 18 of the source line to byte 14 of the row.
                    const quint16 ten = sample >> 6;
                    row[(x * channels + c) * 2] = uint8_t(ten & 0xFF);
                    row[(x * channels + c) * 2 + 1] = uint8_t(ten >> 8);
                } else {
                    row[x * channels + c] = line[x * 4 + c];
                }
            }
        }
    }
    return image;
}

} // namespace

QString writeHeif(const QString &path, const QImage &stored, int orientation, bool tenBits)
{
    initialise();
    Context context(heif_context_alloc());
    heif_encoder *found = nullptr;
    // Any name that does not end in ".avif" is encoded as HEVC.
    const bool avif = path.endsWith(QStringLiteral(".avif"), Qt::CaseInsensitive);
    heif_error error = heif_context_get_encoder_for_format(
        context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &found);
    if (error.code != heif_error_Ok)
        return wordsOf(error);
    Encoder encoder(found);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    const Image image = interleaved(stored, tenBits);
    EncodingOptions options(heif_encoding_options_alloc());
    // The pixels are not turned here; the orientation is only passed on, and the cast does not
    // check that it lies in 1 to 8.
    options->image_orientation = heif_orientation(orientation);
    error = heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                      nullptr);
    if (error.code == heif_error_Ok)
        error = heif_context_write_to_file(context.get(), QFile::encodeName(path).constData());
    return error.code == heif_error_Ok ? QString() : wordsOf(error);
}

QImage readHeif(const QString &path)
{
    initialise();
    Context context(heif_context_alloc());
    heif_image_handle *primary = nullptr;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return {};
    const Handle handle(primary);
    const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
    DecodingOptions options(heif_decoding_options_alloc());
    // Brings deeper files, such as those written with ten bits, down to the 8 bits a channel that
    // the QImage formats below expect.
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    if (heif_decode_image(primary, &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok)
        return {};
    const Image image(decoded);
    int stride = 0;
    const uint8_t *plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const QImage view(plane, heif_image_get_width(decoded, heif_channel_interleaved),
                      heif_image_get_height(decoded, heif_channel_interleaved), stride,
                      alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The view only borrows the decoded plane, which is freed on return, so the caller gets a deep
    // copy.
    return view.copy();
}
