// A photograph gives the same pixels, and a saved picture the same JPEG
// bytes, on Linux and on Windows: this test runs in both builds (the Windows
// one under Wine, `make windows-core-test`) against the same digests, those
// of Debian 12's libjpeg-turbo 2.1.5, from whose sources the Windows build's
// library is built. The sample photograph is a camera's kind of JPEG:
// YCbCr with its chroma halved each way (4:2:0), so the decoder's chroma
// upsampling and its inverse transform both show in the pixels. A decoder of
// another make (Windows' own) differs in a quarter of them.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg_decode.h"
#include "jpeg_encode.h"

namespace duskline::platform {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes sample_jpeg() {
    std::ifstream file(DUSKLINE_SAMPLE_JPEG, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// 64-bit FNV-1a: enough to tell two decodings or two files apart.
uint64_t digest(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001B3u;
    return hash;
}

uint64_t pixel_digest(const Picture& picture) {
    Bytes rgb;
    rgb.reserve(size_t(picture.width()) * size_t(picture.height()) * 3);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint32_t pixel = picture.pixel(x, y);
            rgb.insert(rgb.end(), {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16)});
        }
    return digest(rgb.data(), rgb.size());
}

constexpr uint64_t sample_pixels = 0x3FBCA8C77E278589u;
constexpr uint64_t saved_bytes = 0xB1A2B44D312A2478u;
constexpr uint64_t saved_pixels = 0x522EC558D3EF75F5u;

TEST(JpegSameEverywhere, TheSamplePhotographDecodesToLibjpegsPixels) {
    const Bytes jpeg = sample_jpeg();
    ASSERT_FALSE(jpeg.empty());
    const Picture picture = decode_jpeg(jpeg.data(), jpeg.size());
    ASSERT_EQ(picture.width(), 1350);
    ASSERT_EQ(picture.height(), 825);
    EXPECT_EQ(pixel_digest(picture), sample_pixels) << std::hex << pixel_digest(picture);
}

TEST(JpegSameEverywhere, ASaveWritesTheSameBytesWithItsProfileAndExif) {
    const Bytes jpeg = sample_jpeg();
    Picture picture = decode_jpeg(jpeg.data(), jpeg.size());
    // Stand-ins for a profile and a photograph's EXIF data: the encoder only
    // carries them, and a profile of over one marker's size is split.
    Bytes profile(70000);
    for (size_t i = 0; i < profile.size(); ++i)
        profile[i] = uint8_t(i * 7 + i / 251);
    picture.set_colour_profile(std::make_shared<const Bytes>(profile));
    const Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    const Bytes saved = encode_jpeg(picture, 95, exif);
    EXPECT_EQ(digest(saved.data(), saved.size()), saved_bytes)
        << std::hex << digest(saved.data(), saved.size()) << std::dec << ", " << saved.size()
        << " bytes";
    const Picture reread = decode_jpeg(saved.data(), saved.size());
    EXPECT_EQ(pixel_digest(reread), saved_pixels) << std::hex << pixel_digest(reread);
}

} // namespace
} // namespace duskline::platform
