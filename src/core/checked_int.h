// Checked signed integer arithmetic. Every integer addition, subtraction,
// multiplication and absolute value in the program goes through these: an
// overflow of the operand type throws IntegerOverflow, and storing a 64-bit
// value outside -2,147,483,648..2,147,483,647 into a 32-bit integer throws
// RangeCheckError.
#pragma once

#include <cstdint>

#include "failure.h"

namespace duskline {

[[noreturn]] void throw_integer_overflow();
[[noreturn]] void throw_range_check_error();

namespace detail {
template <typename T> inline T checked_add(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        throw_integer_overflow();
    return r;
}
template <typename T> inline T checked_sub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
        throw_integer_overflow();
    return r;
}
template <typename T> inline T checked_mul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        throw_integer_overflow();
    return r;
}
template <typename T> inline T checked_abs(T a) {
    if (a < 0)
        return checked_sub<T>(0, a);
    return a;
}
} // namespace detail

inline int32_t add32(int32_t a, int32_t b) {
    return detail::checked_add(a, b);
}
inline int32_t sub32(int32_t a, int32_t b) {
    return detail::checked_sub(a, b);
}
inline int32_t mul32(int32_t a, int32_t b) {
    return detail::checked_mul(a, b);
}
inline int32_t abs32(int32_t a) {
    return detail::checked_abs(a);
}

inline int64_t add64(int64_t a, int64_t b) {
    return detail::checked_add(a, b);
}
inline int64_t sub64(int64_t a, int64_t b) {
    return detail::checked_sub(a, b);
}
inline int64_t mul64(int64_t a, int64_t b) {
    return detail::checked_mul(a, b);
}
inline int64_t abs64(int64_t a) {
    return detail::checked_abs(a);
}

// Stores a 64-bit value into a 32-bit signed integer, with the range check.
inline int32_t to_int32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
        throw_range_check_error();
    return static_cast<int32_t>(v);
}

} // namespace duskline
