// Extended real arithmetic: the 80-bit x87 format (64-bit significand), each
// operation rounded to nearest, ties to even. Double precision is not a
// substitute: it changes the last bit of some results and so some pixels.
//
// The checked operations below raise the program's real failures where the
// hardware would signal them with its exceptions unmasked:
//   x / 0 with x finite and non-zero      FloatZeroDivide
//   0 / 0, inf - inf, 0 * inf, inf / inf  FloatInvalidOperation
//   finite operands, infinite result      FloatOverflow
// Underflow and inexact results are not failures. A quiet NaN operand passes
// through silently, as on the hardware; rounding it fails.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "failure.h"

namespace duskline {

using extended = long double;

// Only GCC and Clang for x86 keep long double in the x87 format. MSVC and
// clang-cl on Windows make it the 64-bit double, ARM64 a 64-bit double or a
// 128-bit quad: each would change the last bit of some results silently.
static_assert(std::numeric_limits<extended>::digits == 64,
              "long double must be the 80-bit x87 format with a 64-bit significand for the exact "
              "arithmetic: build for x86-64 with GCC or Clang (on Windows with MinGW-w64, e.g. "
              "MSYS2's mingw-w64-x86_64 toolchain); MSVC's and clang-cl's long double is only "
              "64 bits wide");
// The format is not all: the x87 unit rounds every result to the width its
// precision control selects, which is not 64 bits on every thread everywhere
// (x87_precision.h); whatever computes sets it for its own duration.
static_assert(std::numeric_limits<extended>::round_style == std::round_to_nearest);

[[noreturn]] void throw_float_zero_divide();
[[noreturn]] void throw_float_invalid_operation();
[[noreturn]] void throw_float_overflow();

namespace detail {
// Decides which failure, if any, an operation on a and b that gave r signals.
inline extended checked_result(extended a, extended b, extended r) {
    if (std::isfinite(r)) [[likely]]
        return r;
    if (std::isnan(r)) {
        if (!std::isnan(a) && !std::isnan(b))
            throw_float_invalid_operation();
    } else if (std::isfinite(a) && std::isfinite(b)) {
        throw_float_overflow();
    }
    return r;
}
} // namespace detail

inline extended ext_add(extended a, extended b) {
    return detail::checked_result(a, b, a + b);
}
inline extended ext_sub(extended a, extended b) {
    return detail::checked_result(a, b, a - b);
}
inline extended ext_mul(extended a, extended b) {
    return detail::checked_result(a, b, a * b);
}

inline extended ext_div(extended a, extended b) {
    if (b == 0) [[unlikely]] {
        if (a == 0 || std::isnan(a))
            throw_float_invalid_operation();
        if (std::isfinite(a))
            throw_float_zero_divide();
        return a / b; // inf / 0 is inf, and signals nothing
    }
    return detail::checked_result(a, b, a / b);
}

// Rounds to the nearest 64-bit integer, an exact half to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 610.5 -> 610, -0.5 -> 0, -1.5 -> -2). A NaN or a value
// outside -2^63 .. 2^63 - 1 after rounding throws FloatInvalidOperation.
inline int64_t round_to_int64(extended x) {
    // -2^63 and 2^63 - 0.5 are exact in the format. Everything from the first
    // up to just below the second rounds into range; 2^63 - 0.5 itself is a
    // tie that goes to the even 2^63, which is out of range.
    constexpr extended limit = 9223372036854775808.0L;
    if (!(x >= -limit && x < limit - 0.5L)) [[unlikely]]
        throw_float_invalid_operation();
    return std::llrint(x); // the default rounding mode: nearest, ties to even
}

} // namespace duskline
