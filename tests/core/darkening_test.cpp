/*
 * Checks how slider positions become the two strengths, and the per-pixel darkening formula,
 * against tables of pixels. Expected colours are compared both as readable (r, g, b) text and as
 * raw values. The positions used are those of sliders whose maximums are 40 for darkening and 30
 * for colour.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "darkening.h"
#include "failure.h"
#include "failure_of.h"
#include "strengths.h"

using namespace duskline;

namespace {

// Red goes in the low byte and blue in the third byte, so rgb(152, 86, 19) = 152 + 86 * 256 + 19 *
// 65536 = 1267352, checked at the end of the pixel test.
uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

std::string as_text(uint32_t c) {
    // A non-zero top byte is flagged in the text, so a stray byte shows in the failure message
    // even though the channels match.
    return "(" + std::to_string(c & 255) + ", " + std::to_string((c >> 8) & 255) + ", " +
           std::to_string((c >> 16) & 255) + ")" + (c >> 24 ? " with top byte" : "");
}

constexpr int darken_max = 40;
constexpr int colour_max = 30;

} // namespace

// Darkening runs from -128 at position 0 to +128 at the maximum (30 of 40 gives 64); the colour
// factor runs from 1 down to -1. A maximum of 0 fails as a division by zero.
TEST(Strengths, FromSliderPositions) {
    EXPECT_EQ(darken_amount_from(neutral_darken_position, darken_max), 0.0L);
    EXPECT_EQ(darken_amount_from(30, darken_max), 64.0L);
    EXPECT_EQ(darken_amount_from(0, darken_max), -128.0L);
    EXPECT_EQ(darken_amount_from(40, darken_max), 128.0L);
    EXPECT_EQ(colour_factor_from(neutral_colour_position, colour_max), 0.0L);
    EXPECT_EQ(colour_factor_from(0, colour_max), 1.0L);
    EXPECT_EQ(colour_factor_from(30, colour_max), -1.0L);
    // The exact extended value: 0 - ((20/30 - 0.5) * 2), each step rounded.
    const long double two_thirds = 20.0L / 30.0L;
    // Built with the same extended steps so that the rounding of 20/30 matches bit for bit.
    EXPECT_EQ(colour_factor_from(20, colour_max), 0.0L - ((two_thirds - 0.5L) * 2.0L));
    EXPECT_EQ(failure_of([] { darken_amount_from(1, 0); }), "Floating point division by zero");
}

// Offset over ramp length gives the share of the full effect: none on the white line and full at
// or past the ramp's end (300 > 238), while offset 0 with length 0 also counts as full. Darkening
// 64 at offset 1 of 128 is a step of 0.5, which rounds to 0, and offset 3 gives 1.5, which rounds
// to 2. Colour 0 pulls 200, 150, 100 to 150 each, and colour 30 doubles their distance from it.
TEST(DarkenPixel, EdgeCases) {
    struct Case {
        const char* what;
        uint32_t pixel;
        int32_t row_offset, ramp_length;
        int darken_position, colour_position;
        uint32_t expected;
    } cases[] = {
        {"neutral strengths", rgb(200, 150, 100), 300, 238, 20, 15, rgb(200, 150, 100)},
        {"full strength", rgb(200, 150, 100), 300, 238, 30, 20, rgb(152, 86, 19)},
        {"both lines on one row", rgb(200, 150, 100), 0, 0, 30, 20, rgb(152, 86, 19)},
        {"halfway down the ramp", rgb(180, 160, 120), 119, 238, 30, 20, rgb(153, 129, 83)},
        {"ramp factor 60/238", rgb(200, 150, 100), 60, 238, 30, 20, rgb(188, 134, 80)},
        {"on the white line", rgb(180, 160, 120), 0, 238, 30, 20, rgb(180, 160, 120)},
        {"white at full strength", rgb(255, 255, 255), 300, 238, 30, 20, rgb(191, 191, 191)},
        {"black at full strength", rgb(0, 0, 0), 300, 238, 30, 20, rgb(0, 0, 0)},
        {"lightening clamps at 255", rgb(200, 210, 220), 5, 0, 0, 15, rgb(255, 255, 255)},
        {"darkening clamps at 0", rgb(100, 50, 20), 5, 0, 40, 15, rgb(0, 0, 0)},
        {"fully grey", rgb(200, 150, 100), 5, 0, 20, 0, rgb(150, 150, 150)},
        {"distance from grey doubled", rgb(200, 150, 100), 5, 0, 20, 30, rgb(250, 150, 50)},
        {"step 0.5 rounds to 0", rgb(200, 150, 100), 1, 128, 30, 15, rgb(200, 150, 100)},
        {"step 1.5 rounds to 2", rgb(200, 150, 100), 3, 128, 30, 15, rgb(198, 148, 98)},
        {"grey shift rounded before the ramp", rgb(0, 0, 50), 1, 2, 20, 0, rgb(8, 8, 34)},
        {"92.5 in extended (93 in double)", rgb(100, 89, 254), 15, 342, 6, 18, rgb(104, 92, 255)},
        {"top byte ignored", rgb(200, 150, 100) | 0xAB000000u, 300, 238, 30, 20, rgb(152, 86, 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t got = darken_pixel(c.pixel, c.row_offset, c.ramp_length,
                                          darken_amount_from(c.darken_position, darken_max),
                                          colour_factor_from(c.colour_position, colour_max));
        // The text comparison prints the channels on failure; the raw comparison also catches a
        // top byte.
        EXPECT_EQ(as_text(got), as_text(c.expected));
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(rgb(152, 86, 19), 1267352u);
}

// Each extreme strength trips a different check, as the comments name; zero strengths pass.
TEST(DarkenPixel, OutOfRangeStrengthsFail) {
    auto failure = [](long double darken, long double colour) {
        return failure_of([=] { darken_pixel(rgb(200, 150, 100), 5, 0, darken, colour); });
    };
    EXPECT_EQ(failure(1e30L, 0), "Invalid floating point operation"); // k beyond 64 bits
    EXPECT_EQ(failure(-3e9L, 0), "Range check error");                // red - k beyond 32 bits
    EXPECT_EQ(failure(0, 1e12L), "Range check error");                // grey shift beyond 32 bits
    EXPECT_EQ(failure(0, 1e4930L), "Floating point overflow");        // r1 * cf overflows
    EXPECT_EQ(failure(0, 0), "");
}
