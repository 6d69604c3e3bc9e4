// Pictures for the platform tests.
#pragma once

#include <cstdint>

#include "picture.h"

namespace duskline::platform {

// Every pixel differs from every other (for sizes up to 12 x 12): red grows
// with the column, green with the row, blue with both.
inline Picture patterned_picture(int32_t width, int32_t height) {
    Picture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.set_pixel(x, y,
                              uint32_t(10 + 20 * x) % 256 | (uint32_t(10 + 20 * y) % 256) << 8 |
                                  (uint32_t(x * y + 85) % 256) << 16);
    return picture;
}

} // namespace duskline::platform
