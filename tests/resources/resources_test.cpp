/*
 * Checks the built-in resources as the Qt front end sees them. The GO picture, converted by
 * image_from_picture, must be four equal 61 x 23 cells: light green, with dark ink inside a fixed
 * box and one white pixel at each cell's bottom-left corner. The sample must be a JPEG whose
 * header gives 1350 x 825. The program icon must offer 32 x 32 and every theme size. The multiples
 * of 32 must repeat the 32 x 32 pixels exactly, and 16 x 16 must hold opacity-weighted means of
 * its 2 x 2 blocks.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <gtest/gtest.h>

#include "picture_decode.h"
#include "program_icon.h"
#include "resources.h"

using namespace duskline;

namespace {

// The four cells lie side by side, so the whole picture is 4 * 61 = 244 pixels wide and one cell
// high.
constexpr int cell_width = 61;
constexpr int cell_height = 23;

// The background colour; any pixel that is neither this nor white counts as ink, which may only
// darken it.
const QRgb light_green = qRgb(193, 255, 206);
const QRgb white = qRgb(255, 255, 255);

// The letters' box inside a cell, inclusive.
constexpr int letters_left = 17;
constexpr int letters_right = 46;
constexpr int letters_top = 4;
constexpr int letters_bottom = 19;

// The GO picture as the Qt front end draws it.
QImage go_cells() {
    return duskline::platform::image_from_picture(resources::go_button_cells());
}

} // namespace

TEST(GoPicture, FourIdenticalCellsOf61x23) {
    const QImage cells = go_cells();
    ASSERT_EQ(cells.size(), QSize(4 * cell_width, cell_height));
    // The first cell is the reference; cell i starts at x = i * 61, so the last one starts at 183.
    const QImage first = cells.copy(0, 0, cell_width, cell_height);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells.copy(i * cell_width, 0, cell_width, cell_height), first);
    }
}

TEST(GoPicture, GreenCellWithBlackGoAndOneWhiteCornerPixel) {
    const QImage cells = go_cells();
    ASSERT_EQ(cells.size(), QSize(4 * cell_width, cell_height));

    int white_pixels = 0;
    bool has_black = false;
    QRect ink;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            // Setting the alpha byte to 0xFF makes the comparisons with qRgb, whose alpha is
            // always 255, ignore the picture's own opacity.
            const QRgb c = cells.pixel(x, y) | 0xFF000000u;
            // The white pixel must sit at column 0 of a cell on its last row (y 22), so the only
            // places allowed are x 0, 61, 122 and 183.
            const int cx = x % cell_width;
            if (c == white) {
                ++white_pixels;
                EXPECT_TRUE(cx == 0 && y == cell_height - 1) << "white at " << x << ", " << y;
                continue;
            }
            if (c == light_green)
                continue;
            // Ink and its smoothed edge: the green darkened towards black.
            EXPECT_LE(qRed(c), 193) << x << ", " << y;
            EXPECT_LE(qBlue(c), 206) << x << ", " << y;
            EXPECT_GE(qGreen(c), std::max(qRed(c), qBlue(c))) << x << ", " << y;
            has_black = has_black || c == qRgb(0, 0, 0);
            // The ink box is gathered from the first cell only; uniting one-pixel rectangles gives
            // their bounding box.
            if (x < cell_width)
                ink |= QRect(cx, y, 1, 1);
        }
    EXPECT_EQ(white_pixels, 4);
    EXPECT_TRUE(has_black);
    // A QRect built from two points includes both corners, so this box spans columns 17 to 46 and
    // rows 4 to 19, 30 x 16 pixels.
    EXPECT_EQ(ink, QRect(QPoint(letters_left, letters_top), QPoint(letters_right, letters_bottom)));
}

TEST(Sample, Is1350x825Jpeg) {
    const std::vector<uint8_t> jpeg = resources::sample_jpeg();
    QByteArray bytes(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()));
    ASSERT_GE(bytes.size(), 2);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF); // start of image
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    // QImageReader::size takes the dimensions from the JPEG header without decoding the image.
    EXPECT_EQ(reader.size(), QSize(1350, 825));
}

TEST(ProgramIcon, Is32x32WithTransparentCorners) {
    const QIcon icon = resources::program_icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The corners must be fully transparent and the centre fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
}

// The icon theme's sizes are the one picture: the multiples of 32 repeat its
// pixels exactly; the smaller sizes blend them, so a corner pixel there may
// take some opacity from the icon pixels beside the cut, but stays mostly
// transparent, and the middle stays opaque.
TEST(ProgramIcon, EveryThemeSizeIsTheSamePicture) {
    const QIcon icon = resources::program_icon();
    // Converting to ARGB32 gives unpremultiplied values, so pixels of different sizes compare
    // channel by channel.
    const QImage base = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        const int last = size - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            EXPECT_LT(qAlpha(image.pixel(corner)), 128);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        // Only 32, 64, 128 and 256 go on to the exact check; 48 leaves a remainder of 16 and is
        // skipped.
        if (size % 32 != 0)
            continue;
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += image.pixel(x, y) != base.pixel(x * 32 / size, y * 32 / size);
        EXPECT_EQ(differing, 0);
    }
}

// At 16 pixels each pixel covers a 2 x 2 block of the 32 x 32 icon: its
// opacity is the block's mean and its colour the opacity-weighted mean.
TEST(ProgramIcon, SixteenPixelsAverageTwoByTwoBlocks) {
    const QIcon icon = resources::program_icon();
    const QImage base = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage small =
        icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(small.size(), QSize(16, 16));
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double alpha = 0, red = 0, green = 0, blue = 0;
            for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb c = base.pixel(2 * x + p.x(), 2 * y + p.y());
                alpha += qAlpha(c);
                // Weighting each colour by its opacity keeps transparent pixels from tinting the
                // mean.
                red += qAlpha(c) * qRed(c);
                green += qAlpha(c) * qGreen(c);
                blue += qAlpha(c) * qBlue(c);
            }
            const QRgb c = small.pixel(x, y);
            const auto near = [](int value, double expected) {
                // A tolerance of 0.5 accepts rounding either way: alphas 255, 255, 0 and 0 average
                // 127.5, so 127 and 128 both pass.
                return std::abs(value - expected) <= 0.5;
            };
            const bool same =
                near(qAlpha(c), alpha / 4) &&
                (alpha == 0 || (near(qRed(c), red / alpha) && near(qGreen(c), green / alpha) &&
                                near(qBlue(c), blue / alpha)));
            differing += !same;
        }
    EXPECT_EQ(differing, 0);
}
