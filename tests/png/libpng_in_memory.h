// libpng on files in memory: as it reads them (the independent decoder the
// PNG tests check our encoder and decoder against), and writing them.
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

// Has libpng write its file into out, from the next write on.
inline void write_into(png_structp png, std::vector<uint8_t>& out) {
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
}

} // namespace duskline
