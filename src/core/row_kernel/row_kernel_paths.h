// What the row kernel's implementations share: the row's constants, the
// fixed-point and the double-precision stages with the trust tests that
// row_kernel.h derives, and one entry per path. Private to the row kernel.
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

// The fixed-point stage: 32-bit integers in units of 2^-22 (grey shift) and
// 2^-20 (channels), with these bounds on their distance from the extended
// values in the same units (row_kernel.h derives them).
inline constexpr int grey_fraction_bits = 22;
inline constexpr int channel_fraction_bits = 20;
inline constexpr int32_t grey_error_bound = 384;
inline constexpr int32_t channel_error_bound = 320;
// A value's fraction, moved to the top of 32 bits, below this marks it as
// possibly near a tie: not trusted. For the channels this is
// 2 * channel_error_bound + 1 units; for the grey shift (2^2 times finer)
// the same threshold is wider than needed, which is safe.
inline constexpr uint32_t fixed_trusted_from = (2 * channel_error_bound + 1)
                                               << (32 - channel_fraction_bits);
static_assert(fixed_trusted_from >> (32 - grey_fraction_bits) >= 2 * grey_error_bound + 1);

struct RowConstants {
    // The extended row constants, for the values the fast stages refuse.
    long double colour_factor;
    long double ramp_factor_ext;
    long double keep_ext;
    // The darkening step k of the row, -128..128.
    int32_t step;
    // c = ramp_factor * colour_factor is zero: keep is 1 and the shift is 0,
    // so each channel is just its value less the step, clamped to 0..255.
    bool step_only;
    // The fixed-point stage, each the extended value times its power of two,
    // rounded to an integer (the bases with their rounding offsets added):
    //   grey   = channel sum * grey_weight + grey_base          (units 2^-22)
    //   shift  = s * ramp_weight + channel_base                (units 2^-20)
    //   new    = channel * keep_weight + shift                 (units 2^-20)
    int32_t grey_weight;  // 2^22 * colour_factor / 3, |.| <= 2^22 / 3
    int32_t grey_base;    // 2^22 * -k * colour_factor, then + 2^21 + grey_error_bound
    int32_t ramp_weight;  // 2^20 * ramp_factor, 0..2^20
    int32_t keep_weight;  // 2^20 * keep, 0..2^21
    int32_t channel_base; // 2^20 * -k * keep, then + 2^19 + channel_error_bound
    // The double-precision stage: the extended row constants converted to
    // double, and colour_factor / 3 for the grey shift.
    double colour_third;
    double keep;
    double ramp_factor;
};

// A pixel with a value the fast stages may round wrongly: the double-precision
// stage again, value by value, and for a value that may lie within 2^-30 of a
// tie, darken_pixel's own operations in extended precision from the row's
// constants (row_kernel_settle.cpp).
uint32_t settle_pixel(uint32_t colour, const RowConstants& row);

// Each transforms count > 0 pixels in place.
void darken_row_portable(uint32_t* pixels, int32_t count, const RowConstants& row);
void darken_row_avx2(uint32_t* pixels, int32_t count, const RowConstants& row);

} // namespace duskline::row_kernel
