// The row kernel against the literal darken_pixel, bit for bit, on each path.
#include "row_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "darkening.h"
#include "failure.h"
#include "strengths.h"

using namespace duskline;

namespace {

constexpr int darken_max = 40;
constexpr int colour_max = 30;

struct Settings {
    int32_t row_offset, ramp_length;
    long double darken_amount, colour_factor;
};

Settings from_sliders(int32_t row_offset, int32_t ramp_length, int darken_position,
                      int colour_position) {
    return {row_offset, ramp_length, darken_amount_from(darken_position, darken_max),
            colour_factor_from(colour_position, colour_max)};
}

std::string describe(const Settings& s) {
    char text[160];
    std::snprintf(text, sizeof text, "row_offset %d, ramp_length %d, darken %.21Lg, colour %.21Lg",
                  s.row_offset, s.ramp_length, s.darken_amount, s.colour_factor);
    return text;
}

uint32_t reference_pixel(uint32_t colour, const Settings& s) {
    return darken_pixel(colour, s.row_offset, s.ramp_length, s.darken_amount, s.colour_factor);
}

void kernel_row(std::vector<uint32_t>& pixels, const Settings& s) {
    darken_row(pixels.data(), int32_t(pixels.size()), s.row_offset, s.ramp_length, s.darken_amount,
               s.colour_factor);
}

// The pixels after the literal loop or the kernel, and the message of the
// failure that stopped it (empty when none).
struct Outcome {
    std::vector<uint32_t> pixels;
    std::string failure;
};

Outcome literal_outcome(std::vector<uint32_t> pixels, const Settings& s) {
    try {
        for (auto& p : pixels)
            p = reference_pixel(p, s);
    } catch (const Failure& e) {
        return {pixels, e.what()};
    }
    return {pixels, ""};
}

Outcome kernel_outcome(std::vector<uint32_t> pixels, const Settings& s) {
    try {
        kernel_row(pixels, s);
    } catch (const Failure& e) {
        return {pixels, e.what()};
    }
    return {pixels, ""};
}

// Compares the kernel's row with an expected one; names the first difference.
void expect_same_pixels(const std::vector<uint32_t>& input, const std::vector<uint32_t>& expected,
                        const std::vector<uint32_t>& got, const Settings& s) {
    ASSERT_EQ(got.size(), expected.size());
    size_t differences = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i] && differences++ == 0)
            first = i;
    EXPECT_EQ(differences, 0u) << "first at pixel " << first << " of " << got.size() << ": input "
                               << std::hex << input[first] << ", expected " << expected[first]
                               << ", got " << got[first] << std::dec << "; " << describe(s);
}

// Varied colours: the corners of the cube, greys, the top byte set, and a
// fixed pseudo-random spread; 301 of them, so no vector width divides it.
std::vector<uint32_t> varied_pixels() {
    std::vector<uint32_t> pixels = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,   0xFFFF00,   0xFF00FF,   0x00FFFF,
        0x808080, 0x7F7F7F, 0x010101, 0xFEFEFE, 0xFF000000, 0xFFFFFFFF, 0xAB64C8FF, 0x0064C896};
    std::mt19937 random(20240611);
    while (pixels.size() < 301)
        pixels.push_back(random());
    return pixels;
}

// Rows along a ramp of 1156 (the initial lines on a 4000-row picture): the
// white line, the first row, inside, the middle (ramp factor exactly 0.5),
// the last ramp row, the black line and below it; the middle of a ramp of 2;
// and a zero-length ramp.
const std::pair<int32_t, int32_t> ramp_rows[] = {
    {0, 1156},    {1, 1156},    {400, 1156}, {578, 1156}, {1155, 1156},
    {1156, 1156}, {2000, 1156}, {1, 2},      {0, 0},      {7, 0}};

const char* path_name(KernelPath path) {
    return path == KernelPath::avx2 ? "avx2" : (path == KernelPath::portable ? "portable" : "auto");
}

// Each of these tests runs once on each path, forced; AVX2 is skipped where
// the processor lacks it.
class RowKernel : public ::testing::TestWithParam<KernelPath> {
  protected:
    void SetUp() override {
        force_kernel_path(GetParam());
        if (active_kernel_path() != GetParam())
            GTEST_SKIP() << "this processor has no AVX2";
    }
    void TearDown() override { force_kernel_path(KernelPath::automatic); }
};

INSTANTIATE_TEST_SUITE_P(Paths, RowKernel,
                         ::testing::Values(KernelPath::portable, KernelPath::avx2),
                         [](const auto& info) { return std::string(path_name(info.param)); });

// For tests whose literal reference is expensive: computes it once and runs
// check on each path this processor has, forced in turn.
template <typename Check> void on_each_path(Check check) {
    for (const KernelPath path : {KernelPath::portable, KernelPath::avx2}) {
        force_kernel_path(path);
        if (active_kernel_path() == path) {
            SCOPED_TRACE(path_name(path));
            check();
        }
    }
    force_kernel_path(KernelPath::automatic);
}

} // namespace

TEST(KernelPathChoice, AutomaticTakesAvx2WhereThereIsAvx2) {
    force_kernel_path(KernelPath::automatic);
    EXPECT_EQ(active_kernel_path(),
              __builtin_cpu_supports("avx2") ? KernelPath::avx2 : KernelPath::portable);
    force_kernel_path(KernelPath::portable);
    EXPECT_EQ(active_kernel_path(), KernelPath::portable);
    force_kernel_path(KernelPath::automatic);
}

TEST(RowKernelOnEachPath, EverySliderPositionAlongTheRamp) {
    const auto input = varied_pixels();
    for (const auto& [row_offset, ramp_length] : ramp_rows)
        for (int darken = 0; darken <= darken_max; ++darken)
            for (int colour = 0; colour <= colour_max; ++colour) {
                const Settings s = from_sliders(row_offset, ramp_length, darken, colour);
                const auto expected = literal_outcome(input, s).pixels;
                on_each_path([&] {
                    std::vector<uint32_t> got = input;
                    kernel_row(got, s);
                    expect_same_pixels(input, expected, got, s);
                });
                if (HasFailure())
                    return;
            }
}

// Every colour, with the top byte set on every other one. The literal loop
// is slow (x87), so it is shared out over the processor's cores.
TEST(RowKernelOnEachPath, AllColours) {
    const Settings cases[] = {
        from_sliders(400, 1156, 30, 20),  // the initial strengths inside the ramp
        from_sliders(15, 342, 6, 18),     // a green exactly 92.5 in extended (93 in double)
        from_sliders(333, 1156, 0, 30),   // lightening, distance from grey doubled
        from_sliders(2000, 1156, 31, 15), // no grey shift: each channel less the step
    };
    constexpr uint32_t colours = 1u << 24;
    std::vector<uint32_t> input(colours);
    for (uint32_t c = 0; c < colours; ++c)
        input[c] = c | (c & 1) << 31;
    for (const auto& s : cases) {
        std::vector<uint32_t> expected(colours);
        const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                for (uint32_t c = w; c < colours; c += workers)
                    expected[c] = reference_pixel(input[c], s);
            });
        for (auto& t : threads)
            t.join();

        on_each_path([&] {
            // Rows of a wide picture, the last one short.
            std::vector<uint32_t> got = input;
            constexpr uint32_t row_width = 6001;
            for (uint32_t start = 0; start < colours; start += row_width)
                darken_row(got.data() + start, int32_t(std::min(row_width, colours - start)),
                           s.row_offset, s.ramp_length, s.darken_amount, s.colour_factor);
            expect_same_pixels(input, expected, got, s);
        });
    }
}

namespace {

// darken_pixel's steps all in plain double precision, the row constants
// included: the naive evaluation whose wrong pixels the kernel must avoid.
uint32_t double_precision_pixel(uint32_t colour, const Settings& s) {
    const double darken = double(s.darken_amount), cf = double(s.colour_factor);
    const double ramp = s.row_offset < s.ramp_length ? double(s.row_offset) / s.ramp_length : 1.0;
    const long k = std::lrint(ramp * darken);
    const long r1 = long(colour & 255) - k, g1 = long((colour >> 8) & 255) - k,
               b1 = long((colour >> 16) & 255) - k;
    const double grey_shift = double(std::lrint(((r1 * cf + g1 * cf) + b1 * cf) / 3));
    const double shift = grey_shift * ramp, keep = 1 - ramp * cf;
    auto channel = [&](long x) { return std::clamp<long>(std::lrint(x * keep + shift), 0, 255); };
    return uint32_t(channel(r1) | channel(g1) << 8 | channel(b1) << 16);
}

struct Input {
    uint32_t colour;
    Settings settings;
};

// Random slider positions, ramps, rows and colours where double precision
// gives another pixel than darken_pixel; found once and shared by the paths.
const std::vector<Input>& inputs_where_double_differs() {
    static const std::vector<Input> found = [] {
        std::vector<Input> inputs;
        std::mt19937 random(7);
        for (int i = 0; i < 3'000'000; ++i) {
            const int32_t ramp_length = int32_t(random() % 2001);
            const int32_t row_offset = int32_t(random() % (ramp_length + 50));
            const Settings s =
                from_sliders(row_offset, ramp_length, int(random() % 41), int(random() % 31));
            const uint32_t colour = random() & 0xFFFFFF;
            if (double_precision_pixel(colour, s) != reference_pixel(colour, s))
                inputs.push_back({colour, s});
        }
        return inputs;
    }();
    return found;
}

} // namespace

TEST_P(RowKernel, InputsWhereDoublePrecisionDiffers) {
    const auto& inputs = inputs_where_double_differs();
    EXPECT_GE(inputs.size(), 100u); // 738 with this seed
    for (const auto& [colour, s] : inputs) {
        // Seven copies: every lane of a vector and a partial tail.
        const std::vector<uint32_t> input(7, colour);
        std::vector<uint32_t> got = input;
        kernel_row(got, s);
        expect_same_pixels(input, std::vector<uint32_t>(7, reference_pixel(colour, s)), got, s);
    }
}

namespace {

// The value darken_pixel rounds last for the grey shift and for each channel,
// by its own operations (each long double operation rounds as its checked
// one): how close the nearest of them lies to a tie (x.5).
long double distance_to_nearest_tie(uint32_t colour, const Settings& s) {
    const long double ramp = s.row_offset < s.ramp_length
                                 ? static_cast<long double>(s.row_offset) / s.ramp_length
                                 : 1.0L;
    const long double k = std::nearbyint(ramp * s.darken_amount);
    const long double r1 = (colour & 255) - k, g1 = ((colour >> 8) & 255) - k,
                      b1 = ((colour >> 16) & 255) - k;
    const long double cf = s.colour_factor;
    const long double grey = ((r1 * cf + g1 * cf) + b1 * cf) / 3;
    const long double shift = std::nearbyint(grey) * ramp, keep = 1 - ramp * cf;
    auto from_tie = [](long double v) { return std::fabs(v - std::floor(v) - 0.5L); };
    return std::min({from_tie(grey), from_tie(r1 * keep + shift), from_tie(g1 * keep + shift),
                     from_tie(b1 * keep + shift)});
}

// Random slider positions, ramps, rows and colours where a value darken_pixel
// rounds lies within 2^-10 of a tie: the inputs each fast stage has to hand
// on to the next.
const std::vector<Input>& inputs_near_a_tie() {
    static const std::vector<Input> found = [] {
        std::vector<Input> inputs;
        std::mt19937 random(11);
        for (int i = 0; i < 400'000; ++i) {
            const int32_t ramp_length = int32_t(random() % 2001);
            const int32_t row_offset = int32_t(random() % (ramp_length + 50));
            const Settings s =
                from_sliders(row_offset, ramp_length, int(random() % 41), int(random() % 31));
            const uint32_t colour = random() & 0xFFFFFF;
            if (distance_to_nearest_tie(colour, s) < 0x1p-10L)
                inputs.push_back({colour, s});
        }
        return inputs;
    }();
    return found;
}

} // namespace

TEST_P(RowKernel, InputsNearATie) {
    const auto& inputs = inputs_near_a_tie();
    EXPECT_GE(inputs.size(), 1000u);
    for (const auto& [colour, s] : inputs) {
        // Eight copies in every lane of a vector, and the pixel alone in a
        // step of varied ones.
        std::vector<uint32_t> input(8, colour);
        const auto varied = varied_pixels();
        input.insert(input.end(), varied.begin(), varied.begin() + 3);
        input.push_back(colour);
        input.insert(input.end(), varied.begin() + 3, varied.begin() + 7);
        std::vector<uint32_t> got = input;
        kernel_row(got, s);
        expect_same_pixels(input, literal_outcome(input, s).pixels, got, s);
        if (HasFailure())
            return;
    }
}

// Rows whose channels only move by the step (no grey shift: the white line's
// row, or the colour slider in the middle), every darken position, each
// channel through all its values.
TEST_P(RowKernel, RowsWithoutGreyShift) {
    std::vector<uint32_t> input;
    for (uint32_t v = 0; v < 256; ++v)
        input.push_back(v | (255 - v) << 8 | (v * 7 & 255) << 16 | (v & 1) << 31);
    for (const auto& [row_offset, colour] :
         {std::pair{0, 20}, {0, 0}, {0, 30}, {400, 15}, {1156, 15}, {2000, 15}})
        for (int darken = 0; darken <= darken_max; ++darken) {
            const Settings s = from_sliders(row_offset, 1156, darken, colour);
            std::vector<uint32_t> got = input;
            kernel_row(got, s);
            expect_same_pixels(input, literal_outcome(input, s).pixels, got, s);
        }
}

TEST_P(RowKernel, LengthsAroundTheVectorWidths) {
    darken_row(nullptr, 0, 400, 1156, 64, -0.25L); // nothing to touch
    const auto pixels = varied_pixels();
    for (const Settings& s : {from_sliders(400, 1156, 30, 20), from_sliders(1, 2, 40, 0)})
        for (size_t count = 1; count <= 40; ++count) {
            SCOPED_TRACE("count " + std::to_string(count));
            const std::vector<uint32_t> input(pixels.begin(), pixels.begin() + count);
            std::vector<uint32_t> got = input;
            kernel_row(got, s);
            expect_same_pixels(input, literal_outcome(input, s).pixels, got, s);
        }
}

// Outside the ranges the fast path is proven for, the row goes through
// darken_pixel in order: the same pixels and the same failure at the same
// pixel, the earlier pixels written (black with the top byte set becomes 0).
TEST_P(RowKernel, ArgumentsOutsideTheProvenRanges) {
    constexpr uint32_t black_top = 0xFF000000, white = 0xFFFFFF;
    const std::vector<uint32_t> row = {black_top, 0x123456, black_top, white, black_top, 0x808080};
    const std::vector<uint32_t> blacks = {black_top, black_top, white, black_top};
    const struct Case {
        const char* what;
        std::vector<uint32_t> pixels;
        Settings settings;
        const char* failure;
    } cases[] = {
        {"step beyond 64 bits", row, {5, 0, 1e30L, 0}, "Invalid floating point operation"},
        {"red - k beyond 32 bits", row, {5, 0, -3e9L, 0}, "Range check error"},
        {"grey shift beyond 32 bits at the white pixel",
         blacks,
         {5, 0, 0, 1e12L},
         "Range check error"},
        {"r1 * cf overflows at the white pixel",
         blacks,
         {5, 0, 0, 1e4930L},
         "Floating point overflow"},
        {"NaN colour factor", row, {5, 0, 0, NAN}, "Invalid floating point operation"},
        {"darken amount 200", row, {5, 0, 200, 0.5L}, ""},
        {"colour factor 1.5", row, {300, 238, 64, 1.5L}, ""},
        {"negative row offset", row, {-100, 238, 64, -0.25L}, ""},
        {"negative ramp length", row, {5, -3, 64, -0.25L}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome expected = literal_outcome(c.pixels, c.settings);
        const Outcome got = kernel_outcome(c.pixels, c.settings);
        EXPECT_EQ(got.failure, c.failure);
        EXPECT_EQ(expected.failure, c.failure);
        expect_same_pixels(c.pixels, expected.pixels, got.pixels, c.settings);
    }
}
