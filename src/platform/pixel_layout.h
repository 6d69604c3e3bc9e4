// The two pixel layouts that meet in the platform layer: a Picture keeps red in
// bits 0-7, green in 8-15 and blue in 16-23; Qt's Format_RGB32 keeps
// 0xffRRGGBB, red and blue the other way round. Both swaps are exact. Pixels
// with transparency (0xAARRGGBB, straight alpha: Qt's Format_ARGB32, WIC's
// 32bppBGRA) come in composited over white.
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

// One channel of colour c and alpha a composited over white. c x a / 255 is
// never exactly halfway between two integers (255 is odd), so adding 127
// before the division rounds to nearest.
constexpr uint32_t over_white(uint32_t c, uint32_t a) {
    return (c * a + 127) / 255 + 255 - a;
}

// A 0xAARRGGBB pixel with straight alpha, over white, as a Picture pixel.
inline uint32_t picture_pixel_from_argb32(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    return over_white(pixel & 0xFF, a) << 16 | over_white((pixel >> 8) & 0xFF, a) << 8 |
           over_white((pixel >> 16) & 0xFF, a);
}

} // namespace duskline::platform
