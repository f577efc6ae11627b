#include "heifpicture.h"

#include "pictureheaders.h"

#include <QCoreApplication>
#include <QFile>

#include <libheif/heif.h>

namespace imagelist {

namespace {

// Registers the decoders once for the whole program; reading itself needs
// no lock, as no context is shared between threads.
void initialiseLibrary()
{
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(initialised)
}

QString messageOf(const heif_error &error)
{
    if (error.subcode == heif_suberror_End_of_data)
        return endsEarlyMessage();
    //: %1 is the decoder's own words, in English.
    return QCoreApplication::translate("imagelist::ImageFiles",
                                       "The picture's data cannot be decoded: %1")
        .arg(QString::fromUtf8(error.message).trimmed()); // some end in a line break
}

// libheif reads the file where it needs it: the headers first, the
// picture's data only when it is decoded.
QFile &fileOf(void *file)
{
    return *static_cast<QFile *>(file);
}

const heif_reader FileReader = {
    .reader_api_version = 1,
    .get_position = [](void *file) -> int64_t { return fileOf(file).pos(); },
    .read = [](void *data, size_t size, void *file) -> int {
        return fileOf(file).read(static_cast<char *>(data), qint64(size)) == qint64(size) ? 0 : 1;
    },
    .seek = [](int64_t position, void *file) -> int { return fileOf(file).seek(position) ? 0 : 1; },
    .wait_for_file_size = [](int64_t size, void *file) -> heif_reader_grow_status {
        return size <= fileOf(file).size() ? heif_reader_grow_status_size_reached
                                           : heif_reader_grow_status_size_beyond_eof;
    },
};

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

} // namespace

bool isHeif(const QByteArray &head)
{
    // Reads the bytes alone: no decoder is registered for it.
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

void HeifPicture::Release::operator()(heif_context *context) const
{
    heif_context_free(context);
}

void HeifPicture::Release::operator()(heif_image_handle *handle) const
{
    heif_image_handle_release(handle);
}

HeifPicture::HeifPicture() = default;

// The handle goes before the context it belongs to.
HeifPicture::~HeifPicture()
{
    m_handle.reset();
    m_context.reset();
}

QString HeifPicture::open(QFile &file, ImageFacts &facts)
{
    initialiseLibrary();
    m_context.reset(heif_context_alloc());
    heif_error error = heif_context_read_from_reader(m_context.get(), &FileReader, &file, nullptr);
    heif_image_handle *handle = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(m_context.get(), &handle);
    if (error.code != heif_error_Ok)
        return messageOf(error);
    m_handle.reset(handle);
    // The size after the file's own turns and cuts: as the picture is shown.
    facts.size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    facts.severalFrames = heif_context_get_number_of_top_level_images(m_context.get()) > 1;
    facts.mayBeTransparent = heif_image_handle_has_alpha_channel(handle) != 0;
    facts.toolMisreads = true;
    m_deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    return {};
}

QImage HeifPicture::read()
{
    if (!m_handle)
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(m_handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    const heif_error error = heif_decode_image(
        m_handle.get(), &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    if (error.code != heif_error_Ok) {
        m_error = messageOf(error);
        return {};
    }
    int stride = 0;
    uchar *pixels = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                  : heif_image_is_premultiplied_alpha(decoded)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    if (!pixels || width <= 0 || height <= 0) {
        heif_image_release(decoded);
        //: Why a picture cannot be listed: its decoder gave neither a picture nor a reason.
        m_error = QCoreApplication::translate("imagelist::ImageFiles",
                                              "The picture's data cannot be decoded.");
        return {};
    }
    // The decoder's rows, 16-byte aligned, become the picture's own; they
    // go with the last copy of it.
    return QImage(pixels, width, height, stride, format, releaseImage, decoded);
}

} // namespace imagelist
