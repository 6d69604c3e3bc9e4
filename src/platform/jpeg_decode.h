// Decodes baseline or progressive JPEG data with libjpeg's default
// decompression settings, at full size, into a picture. Corrupt data throws a
// Failure with libjpeg's message; running out of memory throws std::bad_alloc.
//
// Colour pictures arrive as decoded RGB; a greyscale JPEG arrives as grey
// (red = green = blue); CMYK and YCCK are converted to RGB by multiplying out
// the ink (each channel (255 - C) x (255 - K) / 255, rounded; Adobe's inverted
// CMYK is read as such). Other colour spaces throw a Failure. libjpeg's
// warnings are ignored: data that ends inside the image gives the rows that
// were there, the rest grey, as libjpeg decodes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "picture.h"

namespace duskline::platform {

Picture decode_jpeg(const unsigned char* data, size_t size);

struct JpegSize {
    int32_t width;  // 1 .. 65,500
    int32_t height; // 1 .. 65,500
};

// The size the JPEG's header states, read without decoding the pixels, so
// that a size beyond the limits is refused before memory is taken for it;
// nothing when libjpeg reads no header.
std::optional<JpegSize> jpeg_size(const unsigned char* data, size_t size);

} // namespace duskline::platform
