// The row kernel's last resort for a pixel near a tie, shared by both paths:
// each of its four roundings is settled on its own, by the double-precision
// stage where that stage's test trusts it (row_kernel.h), otherwise by the
// very extended operations of darken_pixel, from the row's extended constants.
// A tie of the real arithmetic (a ramp factor of 1/4 with a channel
// a multiple of 4, say) usually concerns one value of the pixel, and the
// extended computation of that value alone costs a fraction of the whole
// pixel's. Compiled for any x86-64.
#include <algorithm>
#include <bit>

#include "darkening_steps.h"
#include "row_kernel_paths.h"

namespace duskline::row_kernel {

namespace {

// The double y = value + rounding_shifter holds the value's rounding in its
// high 32 bits when its low 32 bits (the fraction) are above the limit.
bool trusted(double y) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(y)) > untrusted_fraction;
}

int32_t rounded(double y) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(y) >> 32) -
                                shifter_base_high_word);
}

} // namespace

uint32_t settle_pixel(uint32_t colour, const RowConstants& row) {
    const int32_t r1 = static_cast<int32_t>(colour & 255) - row.step;
    const int32_t g1 = static_cast<int32_t>((colour >> 8) & 255) - row.step;
    const int32_t b1 = static_cast<int32_t>((colour >> 16) & 255) - row.step;

    const double grey = double(r1 + g1 + b1) * row.colour_third + rounding_shifter;
    int32_t s = rounded(grey);
    if (!trusted(grey))
        s = darkening::grey_shift(r1, g1, b1, row.colour_factor);

    const double shifted_shift = double(s) * row.ramp_factor + rounding_shifter;
    auto new_channel = [&](int32_t x) {
        const double y = double(x) * row.keep + shifted_shift;
        if (trusted(y)) [[likely]]
            return std::clamp(rounded(y), 0, 255);
        return darkening::new_channel(x, row.keep_ext,
                                      darkening::ramped_shift(s, row.ramp_factor_ext));
    };
    const int32_t red = new_channel(r1), green = new_channel(g1), blue = new_channel(b1);
    return static_cast<uint32_t>(red | green << 8 | blue << 16);
}

} // namespace duskline::row_kernel
