// The row kernel's fast path in plain C++: the fixed-point stage over blocks
// of pixels with no branch, which the compiler vectorises for any x86-64
// (four 32-bit integers a vector without AVX); the rare pixel with a value
// near a tie is settled on its own.
#include <cstring>

#include "row_kernel_paths.h"

namespace duskline::row_kernel {

namespace {

constexpr int block_size = 16;

// 1 when the fixed-point value's fraction (its low bits bits) marks it as
// possibly near a tie.
int32_t near_tie(int32_t value, int bits) {
    return (static_cast<uint32_t>(value) << (32 - bits)) < fixed_trusted_from;
}

// The rounded channel, clamped to 0..255 without a branch (so it vectorises).
int32_t clamped_channel(int32_t value) {
    int32_t v = value >> channel_fraction_bits; // floor: an arithmetic shift
    v &= ~(v >> 31);                            // below 0: 0
    const int32_t over = v - 255;
    return v - (over & ~(over >> 31)); // above 255: 255
}

// The new pixel; any_untrusted becomes 1 when one of the four roundings is
// not trusted. No product or sum leaves 32 bits (row_kernel.h bounds them).
uint32_t fast_pixel(uint32_t colour, const RowConstants& row, int32_t& any_untrusted) {
    const int32_t red = static_cast<int32_t>(colour & 255);
    const int32_t green = static_cast<int32_t>((colour >> 8) & 255);
    const int32_t blue = static_cast<int32_t>((colour >> 16) & 255);

    const int32_t grey = (red + green + blue) * row.grey_weight + row.grey_base;
    const int32_t shift = (grey >> grey_fraction_bits) * row.ramp_weight + row.channel_base;
    const int32_t red2 = red * row.keep_weight + shift;
    const int32_t green2 = green * row.keep_weight + shift;
    const int32_t blue2 = blue * row.keep_weight + shift;
    any_untrusted = near_tie(grey, grey_fraction_bits) | near_tie(red2, channel_fraction_bits) |
                    near_tie(green2, channel_fraction_bits) |
                    near_tie(blue2, channel_fraction_bits);
    return static_cast<uint32_t>(clamped_channel(red2) | clamped_channel(green2) << 8 |
                                 clamped_channel(blue2) << 16);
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
