/*
 * Decodes a picture file's bytes by the format its first bytes show. A JPEG goes through
 * decoded_jpeg, which checks the size stated in its frame header against the limits before any
 * pixel memory is taken, decodes it and then turns it by its orientation tag. A PNG goes through
 * decoded_png, which checks the size in its header and tries decode_png before the flattening
 * decoder. A BMP goes to the bitmap decoder. Memory failures become PictureOutOfMemory with the
 * stated size, decoder failures a Failure with unreadable_picture_message, and each decoded
 * picture then takes the colour profile and EXIF data found in the same bytes.
 */
#include "picture_bytes.h"

#include <cstring>
#include <new>

#include "dib_decode.h"
#include "embedded_colour_profile.h"
#include "jpeg_decode.h"
#include "orientation.h"
#include "picture_limits.h"
#include "png_decode.h"
#include "png_flattened_decode.h"

namespace duskline::platform {
namespace {

// A JPEG's stated size, from its first frame header, for the limits: found
// before any pixel memory is taken. Nothing when there is no such header.
bool jpeg_stated_size(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
    // The scan starts after the two-byte start-of-image marker. Each segment is 0xFF, a marker
    // byte and a big-endian length that counts its own two bytes, so a segment at 2 with length 16
    // moves at to 2 + 2 + 16 = 20.
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 9 <= size && length >= 7) {
            // A precision byte comes first, at at + 4; then height and width follow, each
            // big-endian, so the bytes 0x0F 0xA0 give 4000.
            height = int64_t(data[at + 5]) << 8 | data[at + 6];
            width = int64_t(data[at + 7]) << 8 | data[at + 8];
            return true;
        }
        // Past start of scan no frame header can come. A length under 2 cannot cover its own
        // bytes, so the scan gives up rather than step by a wrong amount.
        if (marker == 0xDA || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

Picture decoded_jpeg(const uint8_t* data, size_t size) {
    int64_t width = 0, height = 0;
    // With no header found, width and height stay 0, and an out-of-memory error then reports 0 x
    // 0.
    if (jpeg_stated_size(data, size, width, height))
        check_picture_size(width, height);
    Picture picture;
    try {
        picture = decode_jpeg(data, size);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(width, height);
    } catch (const Failure&) {
        throw Failure(unreadable_picture_message);
    }
    const int orientation = jpeg_orientation(data, size);
    // Orientation 1 is upright, so the decoded picture is returned untouched.
    if (orientation == 1)
        return picture;
    try {
        // Turning builds a second picture, so memory can run out here too.
        return oriented(picture, orientation);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(width, height);
    }
}

Picture decoded_png(const uint8_t* data, size_t size) {
    const std::optional<PngSize> stated = png_size(data, size);
    // Without a readable PNG header there is no size to check, so the file is refused before
    // decoding.
    if (!stated)
        throw Failure(unreadable_picture_message);
    check_picture_size(stated->width, stated->height);
    Picture picture;
    try {
        // As the window: a file our decoder finds broken goes to the general
        // decoder all the same, which then says whether it reads.
        if (decode_png(data, size, picture) == PngDecoding::decoded)
            return picture;
        return decode_png_flattened(data, size);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(stated->width, stated->height);
    }
}

} // namespace

PictureKind picture_kind(const uint8_t* data, size_t size) {
    static constexpr uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return PictureKind::jpeg;
    // Data too short for a signature falls through to other instead of being read past its end.
    if (size >= sizeof png_signature && std::memcmp(data, png_signature, sizeof png_signature) == 0)
        return PictureKind::png;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return PictureKind::bmp;
    return PictureKind::other;
}

Picture decode_picture_bytes(const uint8_t* data, size_t size) {
    Picture picture;
    switch (picture_kind(data, size)) {
    case PictureKind::jpeg:
        picture = decoded_jpeg(data, size);
        break;
    case PictureKind::png:
        picture = decoded_png(data, size);
        break;
    case PictureKind::bmp: {
        std::optional<Picture> bitmap = decode_bmp_file(data, size);
        if (!bitmap)
            throw Failure(unreadable_picture_message);
        picture = std::move(*bitmap);
        break;
    }
    case PictureKind::other:
        throw Failure(unreadable_picture_message);
    }
    // Profile and EXIF are set here once, whichever decoder produced the pixels.
    picture.set_colour_profile(embedded_colour_profile(data, size));
    picture.set_exif(embedded_exif(data, size));
    return picture;
}

} // namespace duskline::platform
