#include "encoded_picture.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "dib_decode.h"
#include "embedded_colour_profile.h"
#include "failure.h"
#include "jpeg_decode.h"
#include "picture_limits.h"
#include "png_decode.h"
#include "wic_decode.h"

namespace duskline::platform::win32 {
namespace {

// Plain 8-bit RGB PNG (what pasted photographs nearly always are) by our own
// decoder; nullopt for any other data. A PNG it finds broken goes to WIC all
// the same: a fault of ours can cost time, never a picture.
std::optional<Picture> plain_png(const uint8_t* data, size_t size) {
    const std::optional<PngSize> stated = png_size(data, size);
    if (!stated)
        return std::nullopt;
    check_picture_size(stated->width, stated->height);
    Picture picture;
    try {
        if (decode_png(data, size, picture) == PngDecoding::decoded)
            return picture;
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(stated->width, stated->height);
    }
    return std::nullopt;
}

bool is_jpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// JPEG by libjpeg-turbo, as the Linux program decodes it (not by WIC, whose
// transform and chroma upsampling give other pixels); what it cannot read is
// no picture, as on Linux.
Picture libjpeg_picture(const uint8_t* data, size_t size) {
    const std::optional<JpegSize> stated = jpeg_size(data, size);
    if (!stated)
        throw Failure(unreadable_picture_message);
    check_picture_size(stated->width, stated->height);
    try {
        return decode_jpeg(data, size);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(stated->width, stated->height);
    } catch (const Failure&) {
        throw Failure(unreadable_picture_message);
    }
}

} // namespace

bool has_known_signature(const uint8_t* data, size_t size) {
    // A PNG's signature alone: a damaged PNG is a picture that cannot be read.
    static constexpr uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = size >= sizeof png_signature &&
                     std::equal(std::begin(png_signature), std::end(png_signature), data);
    return png || (size >= 2 && data[0] == 'B' && data[1] == 'M') || is_jpeg(data, size);
}

Picture decode_encoded_picture(const uint8_t* data, size_t size, OrientationTag orientation) {
    std::optional<Picture> picture = plain_png(data, size);
    if (!picture)
        picture = decode_bmp_file(data, size);
    if (!picture && is_jpeg(data, size))
        picture = libjpeg_picture(data, size);
    if (!picture)
        picture = decode_with_wic(data, size);
    picture->set_colour_profile(embedded_colour_profile(data, size));
    // The decoders hand over pixels only: a photograph's EXIF data is read
    // from its bytes.
    picture->set_exif(embedded_exif(data, size));
    if (orientation == OrientationTag::applied && is_jpeg(data, size)) {
        try {
            return oriented(*picture, jpeg_orientation(data, size));
        } catch (const std::bad_alloc&) {
            throw PictureOutOfMemory(picture->width(), picture->height());
        }
    }
    return std::move(*picture);
}

} // namespace duskline::platform::win32
