/*
 * Builds darken_pixel from the shared steps in darkening_steps.h, one call after another in
 * darkening.h's order. The row kernel also uses those steps, so the two cannot round differently.
 */
#include "darkening.h"

#include "checked_int.h"
#include "darkening_steps.h"

using namespace duskline;
using namespace duskline::darkening;

uint32_t darken_pixel(uint32_t colour, int32_t row_offset, int32_t ramp_length,
                      long double darken_amount, long double colour_factor) {
    const int32_t red = static_cast<int32_t>(colour & 255);
    // For example, colour 0x00336699 gives red 153, green 102 and blue 51; bits 24-31 are masked
    // away.
    const int32_t green = static_cast<int32_t>((colour & 65280) / 256);
    const int32_t blue = static_cast<int32_t>((colour & 16711680) / 65536);

    const extended ramp = ramp_factor(row_offset, ramp_length);
    const int64_t k = darkening_step(ramp, darken_amount);

    const int32_t r1 = darkened(red, k);
    const int32_t g1 = darkened(green, k);
    const int32_t b1 = darkened(blue, k);

    const int32_t s = grey_shift(r1, g1, b1, colour_factor);

    const extended shift = ramped_shift(s, ramp);
    // The ramp alone decides keep, so the three channels share it.
    const extended keep = kept_part(colour_change(ramp, colour_factor));

    const int32_t red2 = new_channel(r1, keep, shift);
    const int32_t green2 = new_channel(g1, keep, shift);
    const int32_t blue2 = new_channel(b1, keep, shift);

    // Blue and green are combined first and red added last, as step 9 requires; with every channel
    // in 0..255 no check can fail.
    return static_cast<uint32_t>(add32(red2, add32(mul32(blue2, 65536), mul32(green2, 256))));
}
