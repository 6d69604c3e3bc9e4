// The encoder's threads hand each strip's place in the file on to the next
// strip's thread. With many small strips on several threads, encoded again
// and again, every file is the one a single thread writes, and no encoding
// waits for ever. It needs no other PNG library, so it runs wherever the
// program is built: on Windows too, whose C++ runtime waits differently.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"
#include "png/encoded_png.h"
#include "png_encode.h"

namespace duskline {
namespace {

TEST(PngEncodeThreads, ManySmallStripsGiveTheOneThreadFileEveryTime) {
    Picture picture(600, 400);
    uint32_t seed = 7;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            picture.mutable_row(y)[x] = (seed = seed * 1664525u + 1013904223u) >> 8;

    PngOptions options;
    options.strip_bytes = 2048; // about 350 strips
    options.threads = 1;
    const std::vector<uint8_t> expected = encoded_png(picture, options);
    options.threads = 4;
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(encoded_png(picture, options), expected) << "encoding " << i;
}

} // namespace
} // namespace duskline
