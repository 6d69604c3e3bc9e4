// What the row kernel's implementations share: the row's constants, the
// rounding by the shifter that row_kernel.h derives, and one entry per path.
// Private to the row kernel.
//
// This header holds no inline function on purpose: the AVX2 path's file is
// compiled for AVX2, and an inline function it instantiated could be the copy
// the linker keeps for the portable path too.
#pragma once

#include <bit>
#include <cstdint>

namespace duskline::row_kernel {

// y = x + rounding_shifter, for a fast-path value x (|x| <= 1150), lies in
// 2^20..2^21 where doubles are 2^-32 apart: the low 32 bits of y are the
// fraction of x + 0.5 + 2^-31 in units of 2^-32, the high 32 bits hold the
// integer part (row_kernel.h derives the test).
inline constexpr double rounding_shifter = 0.5 + 0x1.8p20 + 0x1p-31;
// floor(y) - shifter_base is x rounded to the nearest integer (when trusted).
inline constexpr double shifter_base = 0x1.8p20;
// The high 32 bits of a y whose floor is shifter_base; y's high 32 bits less
// this are x rounded, as a 32-bit integer.
inline constexpr uint32_t shifter_base_high_word = 0x41380000;
static_assert(shifter_base_high_word == std::bit_cast<uint64_t>(shifter_base) >> 32);
// A fraction up to this marks x as possibly near a tie: not trusted.
inline constexpr uint32_t untrusted_fraction = 4;

struct RowConstants {
    // The arguments of darken_pixel, for the pixels the fast path refuses.
    int32_t row_offset;
    int32_t ramp_length;
    long double darken_amount;
    long double colour_factor;
    // The darkening step k of the row, -128..128.
    int32_t step;
    // The extended row constants converted to double, and colour_factor / 3
    // for the grey shift.
    double colour_third;
    double keep;
    double ramp_factor;
};

// Each transforms count > 0 pixels in place.
void darken_row_portable(uint32_t* pixels, int32_t count, const RowConstants& row);
void darken_row_avx2(uint32_t* pixels, int32_t count, const RowConstants& row);

} // namespace duskline::row_kernel
