/*
 * Checks the numeric primitives that the layout and darkening code rely on. These are rounding an
 * extended real to int64 with ties to even, the checked 32- and 64-bit integer operations and the
 * narrowing store, the extended-real operations, and the text of an error box. Failures are read
 * through failure_of, which runs a callable and gives back the message it failed with; the
 * in-range cases expect an empty string from a call that returns normally. Each table-driven loop
 * wraps its case in SCOPED_TRACE so that a failing expectation names the case.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "checked_int.h"
#include "extended_real.h"
#include "failure.h"
#include "failure_of.h"

using namespace duskline;

namespace {

constexpr extended two63 = 9223372036854775808.0L;

} // namespace

// Ties go to the even neighbour (2.5 -> 2, 610.5 -> 610, -1.5 -> -2). 248.05 and 0.4999... are
// near misses that must not be treated as ties. two63 - 1.5 is a tie between INT64_MAX - 1 and
// INT64_MAX and takes the even one, INT64_MAX - 1.
TEST(Rounding, NearestWithTiesToEven) {
    struct Case {
        extended x;
        int64_t expected;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {610.5L, 610},
        {-0.5L, 0},
        {-1.5L, -2},
        {248.05L, 248},
        {66.5L, 66},
        {16.5L, 16},
        {5.5L, 6},
        {0.4999999999999999999L, 0},
        {-2.5L, -2},
        {-two63, INT64_MIN},
        {two63 - 1, INT64_MAX},
        {two63 - 1.5L, INT64_MAX - 1},
    };
    for (const auto& c : cases) {
        // The double cast serves only the trace text; the comparison itself uses the full extended
        // value.
        SCOPED_TRACE(static_cast<double>(c.x));
        EXPECT_EQ(round_to_int64(c.x), c.expected);
    }
}

// two63 - 0.5 lies below 2^63, yet ties to even carry it up to 2^63, which does not fit.
// Infinities and NaN give the same message.
TEST(Rounding, OutsideTheIntegerRangeOrNaNIsInvalid) {
    const extended bad[] = {two63,
                            two63 - 0.5L,
                            -two63 - 1,
                            std::numeric_limits<extended>::infinity(),
                            -std::numeric_limits<extended>::infinity(),
                            std::numeric_limits<extended>::quiet_NaN()};
    for (extended x : bad) {
        SCOPED_TRACE(static_cast<double>(x));
        EXPECT_EQ(failure_of([&] { round_to_int64(x); }), "Invalid floating point operation");
    }
}

// The pairs straddle each limit. 65536 * 32768 = 2^31 is one over INT32_MAX, while 46340^2 =
// 2147395600 fits. INT32_MIN has no positive counterpart, but -INT32_MAX has. to_int32 reports
// "Range check error", not "Integer overflow".
TEST(CheckedInteger, FailuresCarryTheirMessages) {
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {"add32 max+1", [] { add32(INT32_MAX, 1); }, "Integer overflow"},
        {"sub32 min-1", [] { sub32(INT32_MIN, 1); }, "Integer overflow"},
        {"mul32 65536^2", [] { mul32(65536, 32768); }, "Integer overflow"},
        {"abs32 min", [] { abs32(INT32_MIN); }, "Integer overflow"},
        {"add64 max+1", [] { add64(INT64_MAX, 1); }, "Integer overflow"},
        {"sub64 min-1", [] { sub64(INT64_MIN, 1); }, "Integer overflow"},
        {"mul64", [] { mul64(INT64_MAX / 2 + 1, 2); }, "Integer overflow"},
        {"abs64 min", [] { abs64(INT64_MIN); }, "Integer overflow"},
        {"store 2^31", [] { to_int32(int64_t{INT32_MAX} + 1); }, "Range check error"},
        {"store -2^31-1", [] { to_int32(int64_t{INT32_MIN} - 1); }, "Range check error"},
        {"in range add32", [] { add32(INT32_MAX - 1, 1); }, ""},
        {"in range mul32", [] { mul32(46340, 46340); }, ""},
        {"in range abs32", [] { abs32(-INT32_MAX); }, ""},
        {"in range store", [] { to_int32(INT32_MIN); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(c.op), c.message);
    }
    EXPECT_EQ(abs32(-7), 7);
    // 3e9 * 3 shows that mul64 works in 64 bits on operands beyond int32.
    EXPECT_EQ(mul64(3000000000LL, 3), 9000000000LL);
    EXPECT_EQ(to_int32(-5), -5);
}

// A nonzero over zero reports division by zero whatever its sign. 0/0 and the other indeterminate
// forms are invalid operations, and finite results beyond max overflow. An infinite operand that
// yields infinity passes, and so does a result below the smallest normal, so underflow is not a
// failure.
TEST(ExtendedReal, FailuresCarryTheirMessages) {
    const extended inf = std::numeric_limits<extended>::infinity();
    const extended big = std::numeric_limits<extended>::max();
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {"1/0", [] { ext_div(1, 0); }, "Floating point division by zero"},
        {"-5/0", [] { ext_div(-5, 0); }, "Floating point division by zero"},
        {"0/0", [] { ext_div(0, 0); }, "Invalid floating point operation"},
        {"inf-inf", [=] { ext_sub(inf, inf); }, "Invalid floating point operation"},
        {"0*inf", [=] { ext_mul(0, inf); }, "Invalid floating point operation"},
        {"inf/inf", [=] { ext_div(inf, inf); }, "Invalid floating point operation"},
        {"max*2", [=] { ext_mul(big, 2); }, "Floating point overflow"},
        {"max+max", [=] { ext_add(big, big); }, "Floating point overflow"},
        {"max/0.5", [=] { ext_div(big, 0.5L); }, "Floating point overflow"},
        {"inf*2 passes", [=] { ext_mul(inf, 2); }, ""},
        {"underflow passes", [] { ext_mul(std::numeric_limits<extended>::min(), 0.5L); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(c.op), c.message);
    }
}

TEST(ExtendedReal, IsTheEightyBitFormat) {
    static_assert(std::numeric_limits<extended>::digits == 64);
    // 1 + 2^-63 is representable in 80 bits, not in double.
    const extended tiny = std::ldexp(1.0L, -63);
    EXPECT_NE(ext_add(1, tiny), 1.0L);
    // With 64 mantissa bits the test expects 1/3 times 3 to come back to exactly 1.
    EXPECT_EQ(ext_div(1, 3) * 3, 1.0L);
}

// A full stop is added only when the last character's code is above '.'; an empty message stays
// empty.
TEST(ErrorBoxText, FullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* text;
    } cases[] = {
        {"Integer overflow", "Integer overflow."},
        {"Range check error", "Range check error."},
        {"Out of memory", "Out of memory."},
        {"done.", "done."},     // the full stop itself
        {"see (a)", "see (a)"}, // ')' is below '.'
        {"a-", "a-"},           // '-' is below '.'
        {"file /", "file /."},  // '/' is above '.'
        {"count 7", "count 7."},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(error_box_text(c.message), c.text);
    }
}
