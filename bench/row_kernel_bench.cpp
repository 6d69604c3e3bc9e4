// The darkening of a synthetic 6000 x 4000 picture with the initial lines
// (white line at 2255/5000, black at 3700/5000 of the height) and strengths
// (darken 30/40, colour 20/30), in one run: a plain copy of the transformed
// rows for scale, the literal darken_pixel loop, and the row kernel on its
// portable and its AVX2 path. Figures are ns per transformed pixel, each the
// best of its passes (the fast ones get several passes an iteration, as
// other work on a shared machine easily spoils one), with the ratios between
// them. Every kernel result is checked against the literal loop's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include "darkening.h"
#include "row_kernel.h"
#include "strengths.h"

namespace {

using duskline::KernelPath;

constexpr int width = 6000, height = 4000;
const int start_row = int(int64_t(height) * 2255 / 5000);
const int finish_row = int(int64_t(height) * 3700 / 5000);
const double transformed_pixels = double(height - start_row) * width;

std::vector<uint32_t> synthetic_picture() {
    std::vector<uint32_t> pixels(size_t(width) * height);
    uint32_t x = 12345;
    for (auto& p : pixels) {
        x = x * 1664525u + 1013904223u; // a cheap generator: varied colours, no pattern
        p = x >> 8;
    }
    return pixels;
}

// The best of passes runs of pass over a fresh copy of the source, in ns per
// transformed pixel; pixels is left as the last run made it.
template <typename Pass>
double best_ns_per_pixel(int passes, std::vector<uint32_t>& pixels,
                         const std::vector<uint32_t>& source, Pass pass) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < passes; ++i) {
        pixels = source;
        const auto start = std::chrono::steady_clock::now();
        pass(pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / transformed_pixels);
    }
    return best;
}

void BM_DarkeningKernels(benchmark::State& state) {
    const auto source = synthetic_picture();
    const long double darken = duskline::darken_amount_from(30, 40);
    const long double colour = duskline::colour_factor_from(20, 30);
    const int32_t ramp_length = finish_row - start_row;
    duskline::force_kernel_path(KernelPath::avx2);
    const bool has_avx2 = duskline::active_kernel_path() == KernelPath::avx2;

    auto copy = [&](std::vector<uint32_t>& pixels) {
        std::copy(source.begin() + ptrdiff_t(start_row) * width, source.end(),
                  pixels.begin() + ptrdiff_t(start_row) * width);
    };
    auto literal = [&](std::vector<uint32_t>& pixels) {
        for (int row = start_row; row < height; ++row) {
            uint32_t* p = &pixels[size_t(row) * width];
            for (int col = 0; col < width; ++col)
                p[col] = darken_pixel(p[col], row - start_row, ramp_length, darken, colour);
        }
    };
    auto kernel = [&](KernelPath path) {
        return [&, path](std::vector<uint32_t>& pixels) {
            duskline::force_kernel_path(path);
            for (int row = start_row; row < height; ++row)
                duskline::darken_row(&pixels[size_t(row) * width], width, row - start_row,
                                     ramp_length, darken, colour);
        };
    };

    constexpr int fast_passes = 5;
    constexpr double never = std::numeric_limits<double>::infinity();
    double copy_ns = never, literal_ns = never, portable_ns = never, avx2_ns = never;
    std::vector<uint32_t> pixels, expected;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        copy_ns = std::min(copy_ns, best_ns_per_pixel(fast_passes, pixels, source, copy));
        literal_ns = std::min(literal_ns, best_ns_per_pixel(1, expected, source, literal));
        portable_ns = std::min(portable_ns, best_ns_per_pixel(fast_passes, pixels, source,
                                                              kernel(KernelPath::portable)));
        if (pixels != expected)
            state.SkipWithError("the portable path differs from the literal loop");
        if (has_avx2) {
            avx2_ns = std::min(
                avx2_ns, best_ns_per_pixel(fast_passes, pixels, source, kernel(KernelPath::avx2)));
            if (pixels != expected)
                state.SkipWithError("the AVX2 path differs from the literal loop");
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    duskline::force_kernel_path(KernelPath::automatic);

    state.counters["copy_ns"] = copy_ns;
    state.counters["literal_ns"] = literal_ns;
    state.counters["portable_ns"] = portable_ns;
    state.counters["literal/portable"] = literal_ns / portable_ns;
    if (has_avx2) {
        state.counters["avx2_ns"] = avx2_ns;
        state.counters["literal/avx2"] = literal_ns / avx2_ns;
        state.counters["portable/avx2"] = portable_ns / avx2_ns;
        state.counters["avx2/copy"] = avx2_ns / copy_ns;
    }
}
BENCHMARK(BM_DarkeningKernels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
