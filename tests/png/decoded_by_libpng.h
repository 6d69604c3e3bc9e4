// A PNG file as libpng reads it: the independent decoder the PNG tests check
// our encoder and decoder against.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

#include "picture.h"

namespace duskline {

// The picture libpng reads from file; empty when libpng refuses it.
inline Picture decoded_by_libpng(const std::vector<uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return Picture();
    image.format = PNG_FORMAT_RGBA; // bytes R, G, B, A: a picture pixel, little-endian
    Picture picture(int32_t(image.width), int32_t(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.mutable_row(0), 0, nullptr))
        return Picture();
    return picture; // alpha (255) in bits 24-31, which pictures ignore
}

} // namespace duskline
