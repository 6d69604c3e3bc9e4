// The literal per-pixel transform over the rows of a synthetic 6000 x 4000
// picture, with the initial lines (white line at 2255/5000, black at
// 3700/5000 of the height) and strengths (darken 30/40, colour 20/30).
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "darkening.h"
#include "strengths.h"

namespace {

constexpr int width = 6000, height = 4000;

std::vector<uint32_t> synthetic_picture() {
    std::vector<uint32_t> pixels(size_t(width) * height);
    uint32_t x = 12345;
    for (auto& p : pixels) {
        x = x * 1664525u + 1013904223u; // a cheap generator: varied colours, no pattern
        p = x >> 8;
    }
    return pixels;
}

void BM_DarkenPixelLiteral(benchmark::State& state) {
    const auto source = synthetic_picture();
    const int start_row = int(int64_t(height) * 2255 / 5000);
    const int finish_row = int(int64_t(height) * 3700 / 5000);
    const long double darken = duskline::darken_amount_from(30, 40);
    const long double colour = duskline::colour_factor_from(20, 30);
    std::vector<uint32_t> pixels;
    for (auto _ : state) {
        state.PauseTiming();
        pixels = source;
        state.ResumeTiming();
        for (int row = start_row; row < height; ++row) {
            uint32_t* p = &pixels[size_t(row) * width];
            for (int col = 0; col < width; ++col)
                p[col] = darken_pixel(p[col], row - start_row, finish_row - start_row, darken, colour);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    const double transformed = double(height - start_row) * width;
    state.counters["ns_per_pixel"] = benchmark::Counter(
        transformed * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DarkenPixelLiteral)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
