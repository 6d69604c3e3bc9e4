// The clipboard's PNG, decoded by libpng (not by the encoder's own code, nor
// by Qt): every pixel comes back, whatever the size, strips and threads.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "picture.h"
#include "png/encoded_png.h"
#include "png/libpng_in_memory.h"
#include "png/test_profile.h"
#include "png_encode.h"

namespace duskline {
namespace {

Picture noise_picture(int32_t width, int32_t height, uint32_t seed) {
    Picture picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.mutable_row(y);
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed >> 8 | 0xAB000000u; // the top byte must not leak out
        }
    }
    return picture;
}

TEST(PngEncode, EveryPixelComesBackThroughLibpng) {
    struct Case {
        int32_t width, height;
        PngCompression compression;
        unsigned threads;
    };
    // 2000 x 1500 fills several strips of about 1 MiB; 1 x 1 and 1 x 3000
    // are the smallest rows and a strip of many rows.
    const Case cases[] = {
        {1, 1, PngCompression::huffman, 1},       {7, 5, PngCompression::huffman, 2},
        {1, 3000, PngCompression::huffman, 3},    {2000, 1500, PngCompression::huffman, 1},
        {2000, 1500, PngCompression::huffman, 3}, {2000, 1500, PngCompression::stored, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.threads) + " threads");
        const Picture picture = noise_picture(c.width, c.height, uint32_t(c.width + c.height));
        PngOptions options;
        options.compression = c.compression;
        options.threads = c.threads;
        const std::vector<uint8_t> bytes = encoded_png(picture, options);
        EXPECT_TRUE(decoded_by_libpng(bytes) == picture);
    }
}

TEST(PngEncode, PhotographLikeRowsShrink) {
    // Smooth gradients with a little noise, as photographs are.
    Picture picture(800, 600);
    uint32_t seed = 7;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t n = seed >> 30;
            picture.set_pixel(x, y, (x / 4 + n) | (y / 3 + n) << 8 | ((x + y) / 6 + n) << 16);
        }
    const std::vector<uint8_t> bytes = encoded_png(picture, {});
    EXPECT_TRUE(decoded_by_libpng(bytes) == picture);
    EXPECT_LT(bytes.size(), size_t(800) * 600 * 3 / 2);
}

// A picture whose rows, filtered by their left neighbours, are the given
// bytes over and over: each channel adds the next byte to the one before.
Picture with_filtered_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
    Picture picture(width, height);
    size_t at = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t channel[3] = {};
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                channel[c] = uint8_t(channel[c] + bytes[at++ % bytes.size()]);
                pixel |= uint32_t(channel[c]) << (8 * c);
            }
            picture.set_pixel(x, y, pixel);
        }
    }
    return picture;
}

// The coder fits its codes to the bytes: one value alone, counts so
// lopsided that the best code would be longer than the 15 bits deflate
// allows, and noise, which coding would make larger than it is.
TEST(PngEncode, EveryKindOfBytesComesBack) {
    std::vector<uint8_t> lopsided; // value v occurs fib(v + 1) times
    for (uint32_t v = 0, a = 1, b = 1; v < 25; ++v, b = a + b, a = b - a)
        lopsided.insert(lopsided.end(), a, uint8_t(v));
    const size_t raw = size_t(3 * 1000 + 1) * 300;
    struct Case {
        const char* name;
        Picture picture;
        size_t largest; // bytes the file may take
    };
    const Case cases[] = {
        {"one colour", with_filtered_bytes(1000, 300, {0}), raw / 7}, // a bit a byte
        {"lopsided", with_filtered_bytes(1000, 300, lopsided), raw / 2},
        {"noise", noise_picture(1000, 300, 3), raw + raw / 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = encoded_png(c.picture, {});
        EXPECT_TRUE(decoded_by_libpng(bytes) == c.picture);
        EXPECT_LE(bytes.size(), c.largest);
    }
}

// The iCCP chunk's profile as libpng reads it; empty when there is none.
std::vector<uint8_t> profile_by_libpng(const std::vector<uint8_t>& bytes, std::string& name) {
    struct Reader {
        const std::vector<uint8_t>& bytes;
        size_t at = 0;
    } reader{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> profile;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t size) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            if (size > r->bytes.size() - r->at)
                png_error(p, "truncated");
            std::copy_n(r->bytes.data() + r->at, size, out);
            r->at += size;
        });
        png_read_info(png, info);
        png_charp profile_name = nullptr;
        int method = 0;
        png_bytep data = nullptr;
        png_uint_32 size = 0;
        if (png_get_iCCP(png, info, &profile_name, &method, &data, &size) == PNG_INFO_iCCP) {
            profile.assign(data, data + size);
            name = profile_name;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return profile;
}

TEST(PngEncode, ColourProfileGoesIntoAnIccpChunk) {
    Picture picture = noise_picture(40, 30, 5);
    std::string name;
    EXPECT_TRUE(profile_by_libpng(encoded_png(picture, {}), name).empty()); // none: none written
    const std::vector<uint8_t> profile = test_icc_profile(5000, 1);
    picture.set_colour_profile(std::make_shared<const std::vector<uint8_t>>(profile));
    const std::vector<uint8_t> bytes = encoded_png(picture, {});
    EXPECT_EQ(profile_by_libpng(bytes, name), profile);
    EXPECT_EQ(name, "ICC Profile");
    EXPECT_TRUE(decoded_by_libpng(bytes) == picture);
}

TEST(PngEncode, StoppedEncoderReservesNothing) {
    const std::atomic<bool> stop{true};
    PngOptions options;
    options.stop = &stop;
    bool reserved = false;
    EXPECT_FALSE(encode_png(
        noise_picture(300, 200, 1),
        [&](size_t) {
            reserved = true;
            return nullptr;
        },
        options));
    EXPECT_FALSE(reserved);
}

} // namespace
} // namespace duskline
