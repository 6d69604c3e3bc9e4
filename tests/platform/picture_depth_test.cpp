// 16-bit channels and transparency as they arrive in PNGs written by libpng:
// each 16-bit value v rounds to the nearest 8-bit value, v x 255 / 65535,
// and transparency is composited onto white. The expected values are worked
// out by hand (and, for every 16-bit value, in floating point), not by Qt.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>
#include <png.h>

#include "keyed_png.h"
#include "picture_decode.h"
#include "png/libpng_in_memory.h"

namespace duskline::platform {
namespace {

// A one-row 16-bit PNG of the given samples (channels of each pixel in a
// row), with a transparent colour (tRNS) when key is given.
QByteArray png_16_bit(int colour_type, int width, const std::vector<uint16_t>& samples,
                      const std::vector<uint16_t>& key = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    write_into(png, out);
    png_set_IHDR(png, info, png_uint_32(width), 1, 16, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!key.empty()) {
        png_color_16 colour{};
        colour.gray = key[0];
        if (key.size() == 3) {
            colour.red = key[0];
            colour.green = key[1];
            colour.blue = key[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    std::vector<uint8_t> row;
    for (const uint16_t sample : samples) {
        row.push_back(uint8_t(sample >> 8));
        row.push_back(uint8_t(sample));
    }
    png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

uint32_t grey(uint32_t v) {
    return v | v << 8 | v << 16;
}
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

TEST(PictureDepth, SixteenBitChannelsRoundToNearestAndTransparencyGoesOntoWhite) {
    struct Case {
        const char* name;
        int colour_type;
        std::vector<uint16_t> samples;
        std::vector<uint16_t> key; // the transparent colour, if any
        std::vector<uint32_t> expected;
    };
    // 128 / 257 = 0.498 rounds down, 129 / 257 = 0.502 up; 62377 / 257 =
    // 242.7 gives 243; 32896 / 257 = 128 exactly.
    const Case cases[] = {
        {"grey",
         PNG_COLOR_TYPE_GRAY,
         {0, 128, 129, 385, 386, 32896, 62377, 65535},
         {},
         {grey(0), grey(0), grey(1), grey(1), grey(2), grey(128), grey(243), grey(255)}},
        {"colour",
         PNG_COLOR_TYPE_RGB,
         {128, 129, 62377, 65535, 0, 385},
         {},
         {rgb(0, 1, 243), rgb(255, 0, 1)}},
        // Alpha rounds too, then c x a / 255 rounded + 255 - a: colour 243
        // at alpha 128 is 122 + 127 = 249; colour 1 at alpha 1 is 0 + 254.
        {"colour with alpha",
         PNG_COLOR_TYPE_RGB_ALPHA,
         {62377, 0, 65535, 32896, 1000, 2000, 3000, 0, 129, 129, 129, 129, 0, 0, 0, 65535},
         {},
         {rgb(249, 127, 255), grey(255), grey(254), grey(0)}},
        {"grey with alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         {62377, 32896, 62377, 65535, 5, 0},
         {},
         {grey(249), grey(243), grey(255)}},
        // The transparent colour is matched at 16 bits: 1000 one above it
        // stays, rounded (1001 / 257 = 3.9).
        {"colour with a transparent colour",
         PNG_COLOR_TYPE_RGB,
         {1000, 2000, 3000, 1001, 2000, 3000, 62377, 128, 129},
         {1000, 2000, 3000},
         {grey(255), rgb(4, 8, 12), rgb(243, 0, 1)}},
        {"grey with a transparent colour",
         PNG_COLOR_TYPE_GRAY,
         {7, 8, 62377},
         {7},
         {grey(255), grey(0), grey(243)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = int(c.expected.size());
        const Picture picture = decode_picture(png_16_bit(c.colour_type, width, c.samples, c.key));
        ASSERT_EQ(picture.width(), width);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(picture.pixel(x, 0), c.expected[size_t(x)]) << "pixel " << x;
    }
}

// Qt's own reading of a 16-bit RGB PNG with a transparent colour, which
// keyed_png.h works around on the Qt versions it names: this fails on a Qt
// that reads it right while the workaround is still in use there, or on one
// that scrambles it outside those versions.
TEST(PictureDepth, QtScramblesKeyedSixteenBitPngsOnTheVersionsTheWorkaroundNames) {
    const QByteArray png =
        png_16_bit(PNG_COLOR_TYPE_RGB, 3, {1000, 2000, 3000, 1001, 2000, 3000, 62377, 128, 129},
                   {1000, 2000, 3000});
    const QImage image = QImage::fromData(png, "png").convertToFormat(QImage::Format_RGBA64);
    ASSERT_EQ(image.width(), 3);
    const auto* row = reinterpret_cast<const QRgba64*>(image.constScanLine(0));
    const bool read_right = row[0].alpha() == 0 &&
                            row[1] == QRgba64::fromRgba64(1001, 2000, 3000, 65535) &&
                            row[2] == QRgba64::fromRgba64(62377, 128, 129, 65535);
    EXPECT_EQ(read_right, !qt_scrambles_keyed_16_bit_png)
        << "Qt " << qVersion() << (read_right ? " reads" : " scrambles")
        << " these PNGs: bound qt_scrambles_keyed_16_bit_png (keyed_png.h) to match";
}

TEST(PictureDepth, EverySixteenBitValueRoundsToNearest) {
    std::vector<uint16_t> samples(65536);
    for (size_t v = 0; v < samples.size(); ++v)
        samples[v] = uint16_t(v);
    const Picture picture = decode_picture(png_16_bit(PNG_COLOR_TYPE_GRAY, 65536, samples));
    ASSERT_EQ(picture.width(), 65536);
    int wrong = 0;
    for (int v = 0; v < 65536; ++v)
        wrong += picture.pixel(v, 0) != grey(uint32_t(std::lround(v * 255.0 / 65535.0)));
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace duskline::platform
