// The row kernel's fast path in plain C++: scalar double code over blocks of
// pixels with no branch, which the compiler vectorises for any x86-64 (two
// doubles a vector without AVX).
#include <bit>
#include <cstring>

#include "row_kernel_paths.h"

namespace duskline::row_kernel {

namespace {

constexpr int block_size = 16;

uint64_t bits(double y) {
    return std::bit_cast<uint64_t>(y);
}

// 1 when the value's fraction marks it as within 2^-32 of a tie.
int32_t near_tie(uint64_t y) {
    return static_cast<uint32_t>(y) <= untrusted_fraction;
}

// The rounded value, clamped to 0..255 without a branch (so it vectorises).
int32_t clamped_channel(uint64_t y) {
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(y >> 32) - shifter_base_high_word);
    v &= ~(v >> 31); // below 0: 0
    const int32_t over = v - 255;
    return v - (over & ~(over >> 31)); // above 255: 255
}

// The new pixel; any_untrusted becomes 1 when one of the four roundings is
// not trusted.
uint32_t fast_pixel(uint32_t colour, const RowConstants& row, int32_t& any_untrusted) {
    const int32_t r1 = static_cast<int32_t>(colour & 255) - row.step;
    const int32_t g1 = static_cast<int32_t>((colour >> 8) & 255) - row.step;
    const int32_t b1 = static_cast<int32_t>((colour >> 16) & 255) - row.step;

    // The shifted values: fraction in the low, integer in the high 32 bits.
    const uint64_t grey = bits(double(r1 + g1 + b1) * row.colour_third + rounding_shifter);
    // s as a double: the integer part of grey, its fraction bits cleared.
    const double s = std::bit_cast<double>(grey & 0xFFFFFFFF00000000u) - shifter_base;
    const double shifted_shift = s * row.ramp_factor + rounding_shifter;

    const uint64_t red = bits(double(r1) * row.keep + shifted_shift);
    const uint64_t green = bits(double(g1) * row.keep + shifted_shift);
    const uint64_t blue = bits(double(b1) * row.keep + shifted_shift);
    any_untrusted = near_tie(grey) | near_tie(red) | near_tie(green) | near_tie(blue);
    return static_cast<uint32_t>(clamped_channel(red) | clamped_channel(green) << 8 |
                                 clamped_channel(blue) << 16);
}

// Transforms block_size pixels; the rare untrusted ones are settled one by one.
void darken_block(uint32_t* pixels, const RowConstants& row) {
    uint32_t result[block_size];
    int32_t untrusted[block_size];
    int32_t any_untrusted = 0;
    for (int i = 0; i < block_size; ++i) {
        result[i] = fast_pixel(pixels[i], row, untrusted[i]);
        any_untrusted |= untrusted[i];
    }
    if (!any_untrusted) [[likely]] {
        std::memcpy(pixels, result, sizeof result);
        return;
    }
    for (int i = 0; i < block_size; ++i)
        pixels[i] = untrusted[i] ? settle_pixel(pixels[i], row) : result[i];
}

} // namespace

void darken_row_portable(uint32_t* pixels, int32_t count, const RowConstants& row) {
    int32_t done = 0;
    for (; count - done >= block_size; done += block_size)
        darken_block(pixels + done, row);
    if (done < count) {
        // The last partial block goes through a full one; the unused pixels
        // are black and harmless.
        uint32_t tail[block_size] = {};
        const size_t bytes = size_t(count - done) * sizeof(uint32_t);
        std::memcpy(tail, pixels + done, bytes);
        darken_block(tail, row);
        std::memcpy(pixels + done, tail, bytes);
    }
}

} // namespace duskline::row_kernel
