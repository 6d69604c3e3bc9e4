// The orientation tag as the Win32 front end reads and applies it, against
// Qt's reader, which turns JPEG files itself.
#include <gtest/gtest.h>

#include "exif_jpeg.h"
#include "orientation.h"
#include "picture_decode.h"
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

} // namespace
} // namespace duskline::platform
