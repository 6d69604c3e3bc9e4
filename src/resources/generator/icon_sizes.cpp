#include "icon_sizes.h"

#include <algorithm>

namespace duskline::generator {

namespace {

constexpr int n = IconPicture::size;

// Both pictures laid on one axis of 32 * size units: a pixel of the size
// spans 32 units, an icon pixel spans size units. Returns how many units of
// output pixel `out` the icon pixel `in` covers.
int overlap(int out, int in, int size) {
    const int start = std::max(out * n, in * size);
    const int end = std::min((out + 1) * n, (in + 1) * size);
    return std::max(0, end - start);
}

// The icon pixels that output pixel `out` touches, first and last.
int first_touched(int out, int size) {
    return out * n / size;
}
int last_touched(int out, int size) {
    return ((out + 1) * n - 1) / size;
}

// Rounds numerator / denominator to nearest; both not negative.
int64_t divide_rounded(int64_t numerator, int64_t denominator) {
    return (2 * numerator + denominator) / (2 * denominator);
}

} // namespace

RgbaPicture icon_at_size(const IconPicture& icon, int size) {
    constexpr int64_t pixel_area = int64_t(n) * n; // in square units
    RgbaPicture picture{size, std::vector<Rgba>(size_t(size) * size_t(size))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sums over the covered icon pixels of area * opacity, and of
            // area * opacity * channel.
            int64_t alpha = 0;
            int64_t red = 0;
            int64_t green = 0;
            int64_t blue = 0;
            for (int iy = first_touched(y, size); iy <= last_touched(y, size); ++iy)
                for (int ix = first_touched(x, size); ix <= last_touched(x, size); ++ix) {
                    const size_t i = size_t(iy * n + ix);
                    if (icon.transparent[i])
                        continue;
                    const int64_t weight =
                        int64_t(overlap(x, ix, size)) * overlap(y, iy, size) * 255;
                    const Rgb& c = standard_palette[icon.colour[i] & 15u];
                    alpha += weight;
                    red += weight * c.red;
                    green += weight * c.green;
                    blue += weight * c.blue;
                }
            if (alpha == 0)
                continue; // stays transparent black
            picture.pixels[size_t(y) * size_t(size) + size_t(x)] = {
                uint8_t(divide_rounded(red, alpha)), uint8_t(divide_rounded(green, alpha)),
                uint8_t(divide_rounded(blue, alpha)), uint8_t(divide_rounded(alpha, pixel_area))};
        }
    return picture;
}

} // namespace duskline::generator
