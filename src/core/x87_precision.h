// The x87 unit rounds every result to the width its precision control
// selects, whatever the type holds: at 53 bits long double arithmetic gives
// double results in an 80-bit register, and some pixels change. Linux starts
// every thread at 64 bits. On Windows MinGW-w64's start-up code sets 64 bits
// for the main thread, but threads started through the Windows API begin at
// 53, and a system library may lower it on any thread. So whatever computes
// with extended reals sets 64 bits for its own duration, once per run rather
// than per row or pixel, and gives the caller's setting back afterwards.
#pragma once

#include <cstdint>

namespace duskline {

// The precision control field of the x87 control word (bits 8 and 9).
inline constexpr uint16_t x87_precision_mask = 0x0300;
inline constexpr uint16_t x87_precision_64_bits = 0x0300;

inline uint16_t x87_control_word() noexcept {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void set_x87_control_word(uint16_t word) noexcept {
    asm volatile("fldcw %0" : : "m"(word));
}

// Significand bits the x87 unit rounds to on this thread now: 24, 53 or 64.
inline int x87_precision_bits() noexcept {
    switch (x87_control_word() & x87_precision_mask) {
    case 0x0000:
        return 24;
    case 0x0200:
        return 53;
    default:
        return 64;
    }
}

// 64-bit precision on the calling thread for as long as it lives.
class ExtendedPrecisionScope {
  public:
    ExtendedPrecisionScope() noexcept : callers_(x87_control_word()) {
        if ((callers_ & x87_precision_mask) != x87_precision_64_bits)
            set_x87_control_word(callers_ | x87_precision_64_bits);
    }
    ~ExtendedPrecisionScope() {
        if (x87_control_word() != callers_)
            set_x87_control_word(callers_);
    }
    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

  private:
    uint16_t callers_;
};

} // namespace duskline
