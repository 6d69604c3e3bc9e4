// The JPEG decoder: the sample's size and colour, greyscale and CMYK data,
// and corrupt or cut data refused with libjpeg's message.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "failure.h"
#include "jpeg_decode.h"

namespace duskline::platform {
namespace {

using Bytes = std::vector<unsigned char>;

// The path comes from DUSKLINE_SAMPLE_JPEG; if the file is missing, the stream yields no bytes,
// which the tests catch with an emptiness assertion.
Bytes sample_jpeg() {
    std::ifstream file(DUSKLINE_SAMPLE_JPEG, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A JPEG of one flat colour, written by libjpeg at the best quality.
Bytes encode_flat(J_COLOR_SPACE space, int components, std::vector<JSAMPLE> colour) {
    const int width = 16, height = 8;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager ends the process on an error, so this helper reports
    // nothing through exceptions.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // libjpeg allocates out and sets out_size during compression; the bytes are copied before
    // destroy, and the buffer is released with free.
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // The colour space must be set before jpeg_set_defaults, which chooses its settings from it.
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row;
    // The row repeats the colour once per pixel (components x 16 samples), and that same row is
    // written for all 8 scanlines.
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), colour.begin(), colour.end());
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(out, out + out_size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// Index 0 is the low byte; the tests read it as red, 1 as green and 2 as blue.
int channel(uint32_t pixel, int index) {
    return int((pixel >> (8 * index)) & 0xFF);
}

TEST(JpegDecode, SampleIsAColourPictureOfItsSize) {
    const Bytes jpeg = sample_jpeg();
    ASSERT_FALSE(jpeg.empty());
    const Picture picture = decode_jpeg(jpeg.data(), jpeg.size());
    EXPECT_EQ(picture.width(), 1350);
    EXPECT_EQ(picture.height(), 825);
    int coloured = 0;
    // Sampling every 25th pixel gives 54 x 33 = 1782 pixels; a pixel counts as coloured when its
    // three channels are not all equal.
    for (int32_t y = 0; y < picture.height(); y += 25)
        for (int32_t x = 0; x < picture.width(); x += 25) {
            const uint32_t pixel = picture.pixel(x, y);
            coloured +=
                channel(pixel, 0) != channel(pixel, 1) || channel(pixel, 1) != channel(pixel, 2);
        }
    EXPECT_GT(coloured, 1000) << "of 1782 pixels looked at";
}

struct FlatCase {
    const char* name;
    J_COLOR_SPACE space;
    std::vector<JSAMPLE> stored;
    int red, green, blue;
};

TEST(JpegDecode, OtherColourSpacesArriveAsRgb) {
    // libjpeg writes CMYK with Adobe's marker and inverted inks: 255 = no ink.
    const FlatCase cases[] = {
        {"grey", JCS_GRAYSCALE, {90}, 90, 90, 90},
        {"colour", JCS_RGB, {200, 40, 120}, 200, 40, 120},
        {"cmyk no ink is white", JCS_CMYK, {255, 255, 255, 255}, 255, 255, 255},
        {"cmyk full magenta", JCS_CMYK, {255, 0, 255, 255}, 255, 0, 255},
        {"cmyk half black", JCS_CMYK, {255, 255, 255, 128}, 128, 128, 128},
        {"cmyk cyan over black", JCS_CMYK, {102, 255, 255, 204}, 82, 204, 204},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = encode_flat(c.space, int(c.stored.size()), c.stored);
        const Picture picture = decode_jpeg(jpeg.data(), jpeg.size());
        ASSERT_EQ(picture.width(), 16);
        ASSERT_EQ(picture.height(), 8);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const uint32_t pixel = picture.pixel(x, y);
                if (c.space == JCS_GRAYSCALE) {
                    ASSERT_EQ(channel(pixel, 0), channel(pixel, 1));
                    ASSERT_EQ(channel(pixel, 1), channel(pixel, 2));
                }
                // Lossy even at the best quality: a step either way.
                ASSERT_NEAR(channel(pixel, 0), c.red, 2);
                ASSERT_NEAR(channel(pixel, 1), c.green, 2);
                ASSERT_NEAR(channel(pixel, 2), c.blue, 2);
            }
    }
}

TEST(JpegDecode, CorruptDataThrowsLibjpegsMessage) {
    const Bytes sample = sample_jpeg();
    Bytes bad_precision = sample; // the frame header's sample precision set to 9
    // Finds the first SOF0 marker (FF C0); two bytes of marker and two bytes of length put the
    // precision at i + 4. Without a marker, the data stays unchanged.
    for (size_t i = 0; i + 4 < bad_precision.size(); ++i)
        if (bad_precision[i] == 0xFF && bad_precision[i + 1] == 0xC0) {
            bad_precision[i + 4] = 9;
            break;
        }
    struct Case {
        const char* name;
        Bytes data;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", {}, "Empty input file"},
        {"not a JPEG", {'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file: starts with 0x68 0x65"},
        {"cut inside the headers", Bytes(sample.begin(), sample.begin() + 300), nullptr},
        {"bad sample precision", bad_precision, "Unsupported JPEG data precision 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode_jpeg(c.data.data(), c.data.size());
            ADD_FAILURE() << "no failure";
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "out of memory instead of a failure";
        } catch (const Failure& failure) {
            EXPECT_NE(std::string(failure.what()), "");
            if (c.message != nullptr) {
                EXPECT_EQ(std::string(failure.what()), c.message);
            }
        }
    }
}

TEST(JpegDecode, DataCutInsideTheImageGivesTheRowsThatWereThere) {
    // libjpeg only warns here; the rows it has no data for come out grey.
    const Bytes sample = sample_jpeg();
    // Cutting the file at half its size leaves the headers whole and removes the later scan data.
    const Bytes half(sample.begin(), sample.begin() + std::ptrdiff_t(sample.size() / 2));
    const Picture whole = decode_jpeg(sample.data(), sample.size());
    const Picture picture = decode_jpeg(half.data(), half.size());
    ASSERT_EQ(picture.width(), 1350);
    ASSERT_EQ(picture.height(), 825);
    EXPECT_EQ(picture.pixel(700, 0), whole.pixel(700, 0));
    // 0x808080 is 128 in every channel, the value the bottom row gets.
    EXPECT_EQ(picture.pixel(700, 824), 0x808080u);
}

} // namespace
} // namespace duskline::platform
