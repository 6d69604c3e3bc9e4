// Any PNG file by libpng, as the window reads the kinds our own decoder
// leaves to a general one (picture_decode.h): palettes and greyscale become
// 8-bit red, green and blue, 16-bit channels round(v x 255 / 65535), and
// transparency (an alpha channel or a tRNS chunk) is composited over white.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace duskline::platform {

// The caller has checked the stated size against the limits. Throws a
// Failure with unreadable_picture_message for data libpng cannot read, and
// std::bad_alloc when memory runs out.
Picture decode_png_flattened(const uint8_t* data, size_t size);

} // namespace duskline::platform
