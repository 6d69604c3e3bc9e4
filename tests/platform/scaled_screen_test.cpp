// On a screen the desktop scales (run with QT_SCALE_FACTOR, 2 or 1.5), the
// picture display and the GO picture draw at the screen's own resolution:
// every device pixel shows its own picture pixel, and the GO picture is the
// one drawn for that scale, not the unscaled one magnified.
#include <cmath>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "display_widget.h"
#include "picture_button_widget.h"
#include "picture_decode.h"
#include "resources.h"
#include "test_pictures.h"

namespace duskline::platform::qt {
namespace {

double screen_scale() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor != nullptr ? std::atof(factor) : 1.0;
}

QRgb on_screen(const Picture& picture, int32_t x, int32_t y) {
    const uint32_t pixel = picture.pixel(x, y);
    return qRgb(int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF));
}

int nearest(int i, int picture_extent, int device_extent) {
    return int(((2 * int64_t(i) + 1) * picture_extent) / (2 * int64_t(device_extent)));
}

TEST(ScaledScreen, DisplayShowsAPicturePixelInEveryDevicePixel) {
    const double scale = screen_scale();
    ASSERT_GT(scale, 1.0) << "run with QT_SCALE_FACTOR set above 1";
    // 40 x 30 on a display of 10 x 8: at 200 % each device pixel shows its
    // own pixel of a picture twice the display's size each way.
    const Picture picture = patterned_picture(40, 30);
    DisplayWidget display(nullptr, QRect(0, 0, 10, 8));
    display.assign(picture);
    ASSERT_DOUBLE_EQ(display.devicePixelRatioF(), scale);
    const QImage shown = display.grab().toImage();
    const QSize device(int(std::lround(10 * scale)), int(std::lround(8 * scale)));
    ASSERT_EQ(shown.size(), device);
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF,
                      on_screen(picture, nearest(x, 40, device.width()),
                                nearest(y, 30, device.height())) &
                          0xFFFFFF)
                << "device pixel " << x << ", " << y;
}

TEST(ScaledScreen, GoButtonShowsThePictureDrawnForTheScale) {
    const double scale = screen_scale();
    ASSERT_GT(scale, 1.0) << "run with QT_SCALE_FACTOR set above 1";
    const int percent = int(std::lround(scale * 100));
    const QImage scaled_cells = image_from_picture(resources::go_button_cells(percent));
    ASSERT_FALSE(scaled_cells.isNull()) << "no GO picture drawn for " << percent << " %";
    QWidget window;
    window.resize(200, 100);
    std::function<void()> on_click = [] {};
    std::vector<PictureButtonWidget::Cells> cells;
    for (const int p : resources::go_button_scales_percent)
        cells.push_back({p / 100.0, image_from_picture(resources::go_button_cells(p))});
    auto* button = new PictureButtonWidget(&window, QRect(10, 10, 69, 29), cells, on_click);
    window.show();

    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The up cell, from the device pixel where the unscaled one's place (4, 2)
    // begins; its transparent corner shows the button's face.
    const int cell_width = scaled_cells.width() / 4;
    const QPoint origin(int(std::floor(4 * scale)), int(std::floor(2 * scale)));
    for (int y = 0; y < scaled_cells.height(); ++y)
        for (int x = 0; x < cell_width; ++x) {
            if (x == 0 && y == scaled_cells.height() - 1)
                continue;
            ASSERT_EQ(face.pixel(origin + QPoint(x, y)), scaled_cells.pixel(x, y) | 0xFF000000u)
                << "cell pixel " << x << ", " << y;
        }
}

} // namespace
} // namespace duskline::platform::qt
