// The darkening transform of a whole row, bit for bit the result of
// darken_pixel on each pixel, at memory speed.
//
// The values that are constant along a row (ramp_factor, the step k,
// c = ramp_factor * colour_factor, keep = 1 - c) are computed once per row in
// extended precision by the very operations of darken_pixel, in its order.
// Per pixel, three stages, each trusted only where it provably rounds as the
// extended computation does:
//   1. fixed point: the grey shift s and the three new channels in 32-bit
//      integers, correct unless a value may lie within 641 * 2^-20 (about
//      2^-10.7) of a tie (x.5); on the AVX2 path the eight pixels with such
//      a value go to stage 2 (about 1 % of the steps of eight), on the
//      portable path the one pixel goes to stage 3;
//   2. double precision: correct unless a value may lie within 2^-30 of a
//      tie; such a pixel goes to stage 3 (a few in a billion, except where
//      the real arithmetic itself ties);
//   3. the pixel's values one by one: stage 2's where its test trusts them,
//      otherwise darken_pixel's own extended operations for that value,
//      from the row's extended constants (no check of theirs can fail within
//      the ranges below, so the results are darken_pixel's).
// On the AVX2 path a row with c = 0 (the white line's row, or no colour
// shift) needs none of this: keep is exactly 1 and the shift s * ramp_factor
// is 0 (s is 0 when colour_factor is, the product is 0 when ramp_factor is,
// and a c that underflows to 0 leaves |colour_factor| far too small for s to
// be non-zero), so each channel is round(x * 1 + 0) = x = channel - k,
// clamped to 0..255.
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
// Stage 2's test. Each value is rounded with the shifter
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
//     and the value is computed by the extended operations (stage 3).
// Ties of the real arithmetic itself (a ramp factor of 0.5 with an odd s,
// say) always go to the extended operations; random pixels almost never do
// (a chance of a few in a billion).
//
// Stage 1, fixed point. With a = a channel 0..255 (x = a - k), A = the sum
// of the three 0..765, and the extended row constants, the row's integer
// weights are Qg = round(2^22 * (cf / 3)), Bg = round(2^22 * (-k * cf)),
// Kc = round(2^20 * keep), Rc = round(2^20 * ramp_factor) and
// Bc = round(2^20 * (-k * keep)), where (cf / 3), (-k * cf) and (-k * keep)
// are the extended results, off by at most v/3, 128v and 256v. The
// per-pixel values are exact integers:
//   G = A * Qg + Bg + 2^21 + 384            (units of 2^-22)
//   s = floor(G / 2^22)
//   V = a * Kc + s * Rc + Bc + 2^19 + 320   (units of 2^-20), each channel.
// Grey shift: (A - 3k) * cf / 3 = A * (cf / 3) + (-k * cf) = T, so
//   |A * Qg + Bg - 2^22 T| <= 765 (1/2 + 2^22 v/3) + 1/2 + 2^22 * 128v
//   <= 383 + 2^-33, and |T - g_ext| <= 1406v adds less than 2^-31:
//   G = 2^22 g_ext + 2^21 + 384 + E with |E| < 384.
// Channel (with the exact s, that is when the grey shift is trusted):
//   x * keep + s * ramp_factor = a * keep + (-k * keep) + s * ramp_factor = T,
//   |a * Kc + s * Rc + Bc - 2^20 T| <= 255/2 + 383/2 + 1/2 + 2^20 * 256v
//   <= 319.5 + 2^-36, and |T - n_ext| <= 2299v adds less than 2^-33:
//   V = 2^20 n_ext + 2^19 + 320 + E with |E| < 320.
// No product or sum leaves 32 bits: |A * Qg| <= 765 (2^22/3 + 1) and
// |Bg| <= 128 * 2^22 + 1, so |G| < 384 * 2^22 + 2^22 < 2^31;
// |a * Kc| <= 255 (2^21 + 1), |s * Rc| <= 384 * 2^20 (s may be one off when
// the grey shift is not trusted), |Bc| <= 256 * 2^20 + 1, so
// |V| < 1152 * 2^20 < 2^31.
// The test, for U = w z + w/2 + e + E with w the unit, z the extended value,
// e the integer bound and |E| < e: write z + 0.5 = n + t with n an integer
// and -0.5 <= t < 0.5; then U = w n + (w t + e + E), the bracket within
// -w/2 .. w/2 + 2e, inside -w .. w. Let f = U mod w (the low bits).
//   w t + e + E >= 0: floor(U / w) = n and f = w t + e + E. If f >= 2e + 1,
//     w t > e + 1 - E > 0, so z rounds to n = floor(U / w).
//   w t + e + E < 0: floor(U / w) = n - 1 and w t < -e - E < 0, so z rounds
//     to n - 1 = floor(U / w) whatever f is.
// So floor(U / w), an arithmetic shift, is z rounded wherever f >= 2e + 1:
// 641 units of 2^-20 for a channel and 769 of 2^-22 for the grey shift (the
// kernel asks the grey shift for the channels' threshold, 2564 of 2^-22,
// which is safe). Any value below its threshold sends the eight pixels to
// stage 2: a chance of about 2^-10 per channel of a random pixel.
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
