// The two pixel layouts that meet in the platform layer: a Picture keeps red in
// bits 0-7, green in 8-15 and blue in 16-23; Qt's Format_RGB32 keeps
// 0xffRRGGBB, red and blue the other way round. Both swaps are exact.
#pragma once

#include <cstdint>

namespace duskline::platform {

// A Picture pixel as an opaque Qt RGB32 pixel (bits 24-31 of the input ignored).
inline uint32_t rgb32_from_picture_pixel(uint32_t pixel) {
    return 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

// A Qt RGB32 pixel as a Picture pixel (the alpha byte dropped).
inline uint32_t picture_pixel_from_rgb32(uint32_t pixel) {
    return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

} // namespace duskline::platform
