// The darkening transform of a whole row, bit for bit the result of
// darken_pixel on each pixel, at memory speed.
//
// The values that are constant along a row (ramp_factor, the step k,
// c = ramp_factor * colour_factor, keep = 1 - c) are computed once per row in
// extended precision by the very operations of darken_pixel, in its order.
// Per pixel, a double-precision fast path computes the grey shift s and the
// three new channels; a rounding to an integer whose double value may lie
// within 2^-30 of a tie (x.5) is not trusted, and that pixel is computed again
// by darken_pixel itself. Every other rounding is provably the one the
// extended computation makes: the two computations differ by less than 2^-41
// before the rounding.
//
// Error bound. u = 2^-53 (double) and v = 2^-64 (extended) bound the relative
// error of one rounded operation or conversion; subnormal results add at most
// 2^-1074 each, far below everything here. With |darken_amount| <= 128,
// |colour_factor| <= 1, 0 <= row_offset and 0 <= ramp_length:
// ramp_factor is in 0..1, |k| <= 128, the darkened channels r1, g1, b1 are in
// -128..383, their sum in -384..1149, c in -1..1 and keep in 0..2.
//
// Grey shift. Both evaluations approximate T = (r1 + g1 + b1) * cf / 3, with
// cf the extended colour_factor, |T| <= 383.
//   extended: three products (each off by <= 383v), two sums (<= 766(1+v)v
//     and <= 1149(1+v)^2 v), so the grey sum is off by <= 3065v; divided by
//     3 that is <= 1022v, and the quotient's rounding adds <= 384v:
//     |g_ext - T| <= 1406v.
//   double: the integer sum (exact) times third = double(cf / 3) rounded
//     once in extended and once to double: three relative errors,
//     |g_dbl - T| <= 383((1+v)(1+u)^2 - 1) <= 767u.
//   |g_dbl - g_ext| <= 767u + 1406v < 768u < 2^-43.
// The channel stage then uses the exact integer s; from the grey shift on,
// |s| <= 383.
//
// New channel, for each x of r1, g1, b1. Both approximate
// T = x * keep + s * ramp_factor, with the extended row constants.
//   extended: x * keep (<= 766v), s * ramp_factor (<= 383v), their sum
//     (<= 1149(1+v)v): |n_ext - T| <= 2299v.
//   double: p = x * keep and shift = s * ramp_factor, each from a constant
//     converted to double and one product: |p + shift - T| <= 766 * 2u +
//     383 * 2u plus second-order terms <= 2299u. (Their sum is formed by the
//     rounding below.)
//   |p + shift - n_ext| <= 2299u + 2299v < 2^-41.
//
// The test. Each value is rounded with the shifter
// K = 0.5 + 1.5 * 2^20 + 2^-31, in double: y = g_dbl + K for the grey shift,
// y = p + (shift + K) for a channel. As |value| <= 1150, y lies in
// 2^20..2^21, where doubles are 2^-32 apart: the high 32 bits of y hold
// floor(y), the low 32 bits its fraction f in units of 2^-32. Each addition
// there is off by at most 2^-33, so y = z + K + E with z the extended value
// and |E| <= 2^-32 + 2^-41 < 2^-31. Write z + 0.5 = n + t with n an integer
// and -0.5 <= t < 0.5 (z lies |t| from the tie n - 0.5); then
// f * 2^-32 = t + 2^-31 + E modulo 1.
//   f >= 5, no wrap: t >= 3 * 2^-32 - |E| > 0, so z rounds to n, and
//     floor(y) - 1.5 * 2^20 = n.
//   f >= 5, the sum wrapped below zero: t < -2^-31 + |E| < 0, so z rounds to
//     n - 1, and floor(y) - 1.5 * 2^20 = n - 1.
//   f <= 4: the value may lie within 2^-30 of a tie (exact ties included),
//     and the pixel goes to darken_pixel.
// Ties of the real arithmetic itself (a ramp factor of 0.5 with an odd s,
// say) always go to darken_pixel; random pixels almost never do (a chance of
// a few in a billion).
//
// Outside the ranges above (a NaN included), the whole row goes through
// darken_pixel pixel by pixel in order, so a failure is raised at the same
// pixel as with darken_pixel, the earlier pixels already written.
#pragma once

#include <cstdint>

namespace duskline {

// Transforms count pixels of one row in place (layout as darken_pixel), each
// result bit-identical (all 32 bits) to
// darken_pixel(p, row_offset, ramp_length, darken_amount, colour_factor).
// A count of 0 or less changes nothing.
void darken_row(uint32_t* pixels, int32_t count, int32_t row_offset, int32_t ramp_length,
                long double darken_amount, long double colour_factor);

// Which implementation darken_row uses. Both give the same bits; tests and
// benchmarks force each one.
enum class KernelPath { automatic, portable, avx2 };

// automatic: AVX2 when the processor has it, else portable. Forcing avx2 on a
// processor without it leaves the portable path active.
void force_kernel_path(KernelPath path);

// The path darken_row uses now: portable or avx2, never automatic.
KernelPath active_kernel_path();

} // namespace duskline
