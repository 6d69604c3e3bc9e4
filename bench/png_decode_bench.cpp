// Decoding the PNG a paste receives: our decoder (inflate and unfilter into
// the picture's own buffer) beside libpng reading the same file into a
// picture's pixels, and beside the inflating alone (the zlib stream of the
// IDAT chunks, joined beforehand, inflated into the tail of a picture). The
// files: a photograph-like 6000 x 4000 picture written by libpng at zlib
// levels 6 and 1, the same picture in the program's own PNG, a 3840 x 2160
// screenshot-like picture at level 6, and a black 16384 x 16384 picture (the
// largest taken). Each decoding writes into a new picture, as a paste does.
// The figure is the best of the iterations (best_ms, and best_cpu_ms, the
// process's processor time, which others' work on a shared machine spoils
// less).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "picture.h"
#include "png_chunks.h"
#include "png_decode.h"
#include "png_encode.h"
#include "zlib_inflate.h"

namespace {

using duskline::Picture;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Smooth light with a camera's noise of a few levels on every channel.
Picture photograph_like(int32_t width, int32_t height) {
    Picture picture = Picture::uninitialised(width, height);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.mutable_row(y);
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            auto channel = [&](int32_t base, unsigned shift) {
                const int32_t noise = int32_t((seed >> shift) & 7) - 4;
                return uint32_t(std::clamp(base + noise, 0, 255));
            };
            const int32_t r = 60 + 120 * x / width + 40 * y / height;
            const int32_t g = 90 + 80 * y / height;
            const int32_t b = 200 - 150 * (x + y) / (width + height);
            row[x] = channel(r, 8) | channel(g, 14) << 8 | channel(b, 20) << 16;
        }
    }
    return picture;
}

// Windows of flat colour with lines of small dark marks (text), a gradient
// bar and a photograph in one window.
Picture screenshot_like(int32_t width, int32_t height) {
    Picture picture = Picture::uninitialised(width, height);
    const Picture photo = photograph_like(800, 600);
    uint32_t seed = 777;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.mutable_row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = x < 300 ? 0x302C28u : 0xF4F2F0u; // side bar, window
            if (y < 40)
                p = 0x100000u * uint32_t(8 + 24 * x / width) + 0x2020u; // title gradient
            else if (x >= 2000 && x < 2800 && y >= 400 && y < 1000)
                p = photo.pixel(x - 2000, y - 400);
            else if (x >= 320 && x < 1900 && (y - 60) % 24 < 14 && (x / 9) % 7 != 0) {
                seed = seed * 1664525u + 1013904223u;
                if ((seed >> 29) < 3)
                    p = 0x202020u; // a glyph's ink
            }
            row[x] = p;
        }
    }
    return picture;
}

Bytes written_by_libpng(const Picture& picture, int level) {
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, size_t size) {
            auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    Bytes row(3 * size_t(picture.width()));
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* pixels = picture.row(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            std::memcpy(&row[3 * size_t(x)], &pixels[x], 3); // R, G, B: little-endian
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

Bytes own_png(const Picture& picture) {
    Bytes file;
    const auto size = duskline::encode_png(picture, [&](size_t bound) {
        file.resize(bound);
        return file.data();
    });
    file.resize(size.value_or(0));
    return file;
}

// The test files, made once.
const Bytes& file_named(const std::string& name) {
    static std::map<std::string, Bytes> files;
    if (auto found = files.find(name); found != files.end())
        return found->second;
    static const Picture photo = photograph_like(6000, 4000);
    Bytes file;
    if (name == "photo_level_6")
        file = written_by_libpng(photo, 6);
    else if (name == "photo_level_1")
        file = written_by_libpng(photo, 1);
    else if (name == "photo_own_png")
        file = own_png(photo);
    else if (name == "screenshot_level_6")
        file = written_by_libpng(screenshot_like(3840, 2160), 6);
    else
        file = written_by_libpng(Picture(16384, 16384), 6);
    return files[name] = std::move(file);
}

const char* const file_names[] = {"photo_level_6", "photo_level_1", "photo_own_png",
                                  "screenshot_level_6", "black_16384"};

// Times each iteration of run, reporting the best and the file's sizes.
template <class Run> void timed(benchmark::State& state, const Bytes& file, Run&& run) {
    double best_ms = 1e300, best_cpu_ms = 1e300;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        run();
        const double cpu_ms = double(std::clock() - cpu_start) * 1000 / CLOCKS_PER_SEC;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        best_ms = std::min(best_ms, ms);
        best_cpu_ms = std::min(best_cpu_ms, cpu_ms);
    }
    state.counters["best_ms"] = best_ms;
    state.counters["best_cpu_ms"] = best_cpu_ms;
    state.counters["file_MiB"] = double(file.size()) / (1 << 20);
}

void ours(benchmark::State& state, const std::string& name) {
    const Bytes& file = file_named(name);
    timed(state, file, [&] {
        Picture picture;
        if (duskline::decode_png(file.data(), file.size(), picture) !=
            duskline::PngDecoding::decoded)
            state.SkipWithError("our decoder refused the file");
        benchmark::DoNotOptimize(picture.row(0));
    });
}

void libpng(benchmark::State& state, const std::string& name) {
    const Bytes& file = file_named(name);
    timed(state, file, [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
            state.SkipWithError("libpng refused the file");
            return;
        }
        image.format = PNG_FORMAT_RGBA; // bytes R, G, B, A: a picture pixel, little-endian
        Picture picture = Picture::uninitialised(int32_t(image.width), int32_t(image.height));
        if (!png_image_finish_read(&image, nullptr, picture.mutable_row(0), 0, nullptr))
            state.SkipWithError("libpng refused the file");
        benchmark::DoNotOptimize(picture.row(0));
    });
}

void inflate_only(benchmark::State& state, const std::string& name) {
    const Bytes& file = file_named(name);
    Bytes stream;
    duskline::PngChunkReader chunks(file.data(), file.size());
    while (const auto chunk = chunks.next())
        if (chunk->is("IDAT"))
            stream.insert(stream.end(), chunk->data, chunk->data + chunk->length);
    const auto width = int32_t(duskline::big_endian_32(file.data() + 16));
    const auto height = int32_t(duskline::big_endian_32(file.data() + 20));
    const size_t filtered = (3 * size_t(width) + 1) * size_t(height);
    timed(state, file, [&] {
        Picture picture = Picture::uninitialised(width, height);
        uint8_t* rows = reinterpret_cast<uint8_t*>(picture.mutable_row(0)) +
                        4 * size_t(width) * size_t(height) - filtered;
        if (!duskline::inflate_zlib_stream(stream.data(), stream.size(), rows, filtered))
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(rows);
    });
}

[[maybe_unused]] const bool registered = [] {
    for (const char* name : file_names) {
        const int iterations = std::strcmp(name, "black_16384") == 0 ? 3 : 8;
        using Run = void (*)(benchmark::State&, const std::string&);
        const std::pair<const char*, Run> decoders[] = {
            {"ours", ours}, {"libpng", libpng}, {"inflate_only", inflate_only}};
        for (const auto& [decoder, run] : decoders)
            benchmark::RegisterBenchmark(
                ("BM_PngDecode/" + std::string(name) + "/" + decoder).c_str(), run,
                std::string(name))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(iterations);
    }
    return true;
}();

} // namespace
