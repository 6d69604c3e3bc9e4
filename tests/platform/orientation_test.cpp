// The orientation tag as the Win32 front end reads and applies it, against
// Qt's reader, which turns JPEG files itself; and a PNG's EXIF data, kept but
// never turning the picture.
#include <gtest/gtest.h>

#include "exif_jpeg.h"
#include "orientation.h"
#include "picture_decode.h"
#include "png/png_file.h"
#include "test_pictures.h"

namespace duskline::platform {
namespace {

TEST(Orientation, EveryTagTurnsThePictureAsQtDoes) {
    const QImage image = image_from_picture(patterned_picture(7, 4));
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(tag);
        const QByteArray jpeg = jpeg_with_orientation(image, tag);
        const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
        ASSERT_EQ(jpeg_orientation(data, size_t(jpeg.size())), tag);
        EXPECT_EQ(oriented(decode_picture(jpeg), tag),
                  decode_picture(jpeg, OrientationTag::applied));
    }
}

TEST(Orientation, DataWithoutAWholeTagCountsAsStored) {
    const QByteArray jpeg = jpeg_with_orientation(image_from_picture(patterned_picture(3, 2)), 6);
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    // Cut inside the EXIF segment, and before it; then data that is no JPEG.
    for (size_t size : {size_t(40), size_t(30), size_t(3)})
        EXPECT_EQ(jpeg_orientation(data, size), 1) << size;
    const uint8_t png_start[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(jpeg_orientation(png_start, sizeof png_start), 1);
}

TEST(PngExif, AWholeChunkBeforeThePixelsIsKeptAndTurnsNothing) {
    using namespace png_file;
    // IFD0 with one entry, Orientation 6 (a quarter clockwise), in either byte order.
    const Bytes big = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                       3,   0,   0, 0,  1, 0, 6, 0, 0, 0, 0,    0,    0};
    const Bytes little = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                          0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    Bytes bad_crc = chunk("eXIf", big);
    bad_crc.back() ^= 1;
    Bytes jpeg_style = {'E', 'x', 'i', 'f', 0, 0};
    jpeg_style.insert(jpeg_style.end(), big.begin(), big.end());
    // 2 x 1: 8-bit RGB goes to our own decoder, RGBA to Qt's reader.
    const Bytes rgb_pixels = chunk("IDAT", zlib_of({0, 10, 20, 30, 200, 150, 100}));
    const Bytes rgba_pixels = chunk("IDAT", zlib_of({0, 10, 20, 30, 255, 200, 150, 100, 128}));
    const struct {
        const char* name;
        uint8_t colour_type;
        Bytes before_pixels, after_pixels;
        Bytes kept; // empty: none
    } cases[] = {
        {"big-endian, own decoder", 2, chunk("eXIf", big), {}, big},
        {"little-endian, Qt's reader", 6, chunk("eXIf", little), {}, little},
        {"damaged CRC", 2, bad_crc, {}, {}},
        {"not TIFF", 6, chunk("eXIf", jpeg_style), {}, {}},
        {"too short for a TIFF header",
         2,
         chunk("eXIf", Bytes(big.begin(), big.begin() + 7)),
         {},
         {}},
        {"after the pixels", 2, {}, chunk("eXIf", big), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& pixels = c.colour_type == 2 ? rgb_pixels : rgba_pixels;
        const Bytes with = file_of({header(2, 1, 8, c.colour_type), c.before_pixels, pixels,
                                    c.after_pixels, chunk("IEND", {})});
        const Bytes without = file_of({header(2, 1, 8, c.colour_type), pixels, chunk("IEND", {})});
        const auto as_qt = [](const Bytes& b) {
            return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        };
        const Picture picture = decode_picture(as_qt(with), OrientationTag::applied);
        EXPECT_EQ(picture, decode_picture(as_qt(without), OrientationTag::applied));
        if (c.kept.empty()) {
            EXPECT_EQ(picture.exif(), nullptr);
        } else {
            ASSERT_NE(picture.exif(), nullptr);
            EXPECT_EQ(*picture.exif(), c.kept);
        }
    }
}

} // namespace
} // namespace duskline::platform
