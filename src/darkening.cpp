/*
 * Darkens one pixel in extended precision. A ramp factor from the row's place in the ramp scales
 * the darken amount into a step k, which is taken off each channel. Each channel is then partly
 * kept and shifted by a grey value from the three stepped channels, and the result is rounded and
 * clamped to 0..255.
 */
#include "darkening.h"

#include <algorithm>

#include "checked_int.h"
#include "extended_real.h"

using namespace duskline;

uint32_t darken_pixel(uint32_t colour, int32_t row_offset, int32_t ramp_length,
                      long double darken_amount, long double colour_factor) {
    const int32_t red = static_cast<int32_t>(colour & 255);
    const int32_t green = static_cast<int32_t>((colour & 65280) / 256);
    const int32_t blue = static_cast<int32_t>((colour & 16711680) / 65536);

    extended ramp_factor = 1;
    // From row ramp_length on, the factor stays 1; at row 10 of 40 it is 0.25.
    if (row_offset < ramp_length)
        ramp_factor = ext_div(row_offset, ramp_length);

    const int64_t k = round_to_int64(ext_mul(ramp_factor, darken_amount));

    const int32_t r1 = to_int32(sub64(red, k));
    const int32_t g1 = to_int32(sub64(green, k));
    const int32_t b1 = to_int32(sub64(blue, k));

    const extended grey_sum = ext_add(ext_add(ext_mul(r1, colour_factor), ext_mul(g1, colour_factor)),
                                      ext_mul(b1, colour_factor));
    const int32_t s = to_int32(round_to_int64(ext_div(grey_sum, 3)));

    const extended shift = ext_mul(s, ramp_factor);
    const extended c = ext_mul(ramp_factor, colour_factor);
    // With a colour factor of 1 at full ramp, keep is 0, so every channel becomes the grey shift.
    const extended keep = ext_sub(1, c);

    auto new_channel = [&](int32_t channel) {
        // A channel pushed below black or beyond white stays black or white.
        return std::clamp(to_int32(round_to_int64(ext_add(ext_mul(channel, keep), shift))), 0, 255);
    };
    const int32_t red2 = new_channel(r1);
    const int32_t green2 = new_channel(g1);
    const int32_t blue2 = new_channel(b1);

    return static_cast<uint32_t>(add32(red2, add32(mul32(blue2, 65536), mul32(green2, 256))));
}
