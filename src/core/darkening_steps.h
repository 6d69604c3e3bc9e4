// The extended-precision steps of darken_pixel, each written once: darken_pixel
// is built from them, and so are the row kernel's row constants and its last
// resort for a pixel near a tie, which must round exactly as darken_pixel
// does. Each step performs its operations in darken_pixel's order
// (darkening.h), every one rounded before the next, with its checks.
//
// Not for row_kernel_avx2.cpp: it is compiled for AVX2, and an inline
// function it instantiated could be the copy the linker keeps for every
// other file (row_kernel_paths.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "checked_int.h"
#include "extended_real.h"

namespace duskline::darkening {

// How far down the ramp the row lies: row_offset / ramp_length above the
// black line, 1 from the black line on.
inline extended ramp_factor(int32_t row_offset, int32_t ramp_length) {
    if (row_offset < ramp_length)
        return ext_div(row_offset, ramp_length);
    return 1;
}

// The row's darkening step k in channel units, round(ramp_factor * darken_amount).
inline int64_t darkening_step(extended ramp_factor, extended darken_amount) {
    return round_to_int64(ext_mul(ramp_factor, darken_amount));
}

// A channel darkened by the step: channel - k, in 32 bits.
inline int32_t darkened(int32_t channel, int64_t step) {
    return to_int32(sub64(channel, step));
}

// The pixel's grey shift s = round(((r1 * cf + g1 * cf) + b1 * cf) / 3), from
// its darkened channels, in 32 bits.
inline int32_t grey_shift(int32_t r1, int32_t g1, int32_t b1, extended colour_factor) {
    const extended grey_sum =
        ext_add(ext_add(ext_mul(r1, colour_factor), ext_mul(g1, colour_factor)),
                ext_mul(b1, colour_factor));
    return to_int32(round_to_int64(ext_div(grey_sum, 3)));
}

// The grey shift at the row's ramp: s * ramp_factor.
inline extended ramped_shift(int32_t grey_shift, extended ramp_factor) {
    return ext_mul(grey_shift, ramp_factor);
}

// The row's colour change c = ramp_factor * colour_factor: the fraction of the
// distance to the grey moved.
inline extended colour_change(extended ramp_factor, extended colour_factor) {
    return ext_mul(ramp_factor, colour_factor);
}

// The part of each darkened channel kept: 1 - c.
inline extended kept_part(extended colour_change) {
    return ext_sub(1, colour_change);
}

// A darkened channel's new value, round(channel * keep + shift) in 32 bits,
// where a channel pushed below black or beyond white stays black or white.
inline int32_t new_channel(int32_t darkened_channel, extended keep, extended ramped_shift) {
    const int64_t rounded = round_to_int64(ext_add(ext_mul(darkened_channel, keep), ramped_shift));
    return std::clamp(to_int32(rounded), 0, 255);
}

} // namespace duskline::darkening
