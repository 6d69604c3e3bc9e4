// A picture's colour profile from paste to copy: read from the PNG or JPEG,
// kept by the picture, and carried by every format copy offers that can
// hold one. A picture without one stays without.
#include <cstdint>
#include <string>
#include <vector>

#include <QClipboard>
#include <QColorSpace>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include "clipboard.h"
#include "clipboard_helpers.h"
#include "embedded_colour_profile.h"
#include "png/test_profile.h"
#include "test_pictures.h"

namespace duskline::platform {
namespace {

std::vector<uint8_t> bytes_of(const QByteArray& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The profile in encoded data; empty when there is none.
std::vector<uint8_t> profile_in(const QByteArray& file) {
    const ColourProfile profile = embedded_colour_profile(
        reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()));
    return profile != nullptr ? *profile : std::vector<uint8_t>();
}

TEST(ColourProfileKept, PastedPictureKeepsTheProfileOfItsFile) {
    const QColorSpace wide(QColorSpace::DisplayP3);
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    image.setColorSpace(wide);
    const std::vector<uint8_t> profile = bytes_of(wide.iccProfile());
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"PNG", encoded_as(image, "PNG")},
        {"JPEG", encoded_as(image, "JPEG")},
        {"16-bit PNG", encoded_as(image.convertToFormat(QImage::Format_RGBX64), "PNG")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = decode_picture(c.file);
        ASSERT_NE(picture.colour_profile(), nullptr);
        EXPECT_EQ(*picture.colour_profile(), profile);
        // The stored values, not converted to another colour space (which
        // would move this red by a dozen or more); JPEG's loss is smaller.
        EXPECT_NEAR(int(picture.pixel(3, 3) & 0xFF), 200, 3);
    }
    image.setColorSpace(QColorSpace());
    EXPECT_EQ(decode_picture(encoded_as(image, "PNG")).colour_profile(), nullptr);
}

TEST(ColourProfileKept, CopyCarriesTheProfileInEveryFormatThatHoldsOne) {
    Picture picture = patterned_picture(12, 10);
    write_clipboard_picture(picture);
    const QMimeData* plain = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(profile_in(plain->data("image/png")).empty()); // none given, none made up
    EXPECT_FALSE(QGuiApplication::clipboard()->image().colorSpace().isValid());

    const std::vector<uint8_t> wide = bytes_of(QColorSpace(QColorSpace::DisplayP3).iccProfile());
    picture.set_colour_profile(std::make_shared<const std::vector<uint8_t>>(wide));
    write_clipboard_picture(picture);
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(profile_in(contents->data("image/png")), wide);
    EXPECT_EQ(profile_in(contents->data("image/jpeg")), wide);
    EXPECT_EQ(QGuiApplication::clipboard()->image().colorSpace(),
              QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(read_clipboard_picture().colour_profile(), picture.colour_profile());

    // A profile Qt does not understand still goes out, byte for byte, in the PNG.
    const std::vector<uint8_t> unknown = test_icc_profile(700, 4);
    picture.set_colour_profile(std::make_shared<const std::vector<uint8_t>>(unknown));
    write_clipboard_picture(picture);
    const QByteArray png = QGuiApplication::clipboard()->mimeData()->data("image/png");
    EXPECT_EQ(profile_in(png), unknown);
    EXPECT_EQ(*decode_picture(png).colour_profile(), unknown);
}

} // namespace
} // namespace duskline::platform
