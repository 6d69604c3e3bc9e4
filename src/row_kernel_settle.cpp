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

#include "checked_int.h"
#include "extended_real.h"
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
    if (!trusted(grey)) {
        const long double cf = row.colour_factor;
        const extended grey_sum =
            ext_add(ext_add(ext_mul(r1, cf), ext_mul(g1, cf)), ext_mul(b1, cf));
        s = to_int32(round_to_int64(ext_div(grey_sum, 3)));
    }

    const double shifted_shift = double(s) * row.ramp_factor + rounding_shifter;
    auto new_channel = [&](int32_t x) {
        const double y = double(x) * row.keep + shifted_shift;
        if (trusted(y)) [[likely]]
            return std::clamp(rounded(y), 0, 255);
        const extended shift = ext_mul(s, row.ramp_factor_ext);
        return std::clamp(to_int32(round_to_int64(ext_add(ext_mul(x, row.keep_ext), shift))), 0, 255);
    };
    const int32_t red = new_channel(r1), green = new_channel(g1), blue = new_channel(b1);
    return static_cast<uint32_t>(red | green << 8 | blue << 16);
}

} // namespace duskline::row_kernel
