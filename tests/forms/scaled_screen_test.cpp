// The main window on a screen Windows scales to 150 % or 200 %: laid out in
// the interface's pixels, drawn in the screen's, 1.5 or 2 times as many.
// These run in the passes of scripts/windows-forms-tests.sh whose Wine screen
// has 144 or 192 DPI; on an unscaled screen there is nothing to see.
#include <windows.h>

#include <vector>

#include "main_window_fixture.h"
#include "native.h"
#include "pixel_layout.h"
#include "resources.h"

using duskline::platform::win32::hwnd;
using duskline::test::shot_of;

namespace {

UINT dpi_of(const duskline::platform::Control& control) {
    return GetDpiForWindow(hwnd(control));
}

// The control's place in its parent, in the screen's pixels.
RECT device_rect(const duskline::platform::Control& control) {
    RECT r;
    GetWindowRect(hwnd(control), &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd(control)), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class ScaledScreenTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        dpi = dpi_of(window().form);
        if (dpi != 144 && dpi != 192)
            GTEST_SKIP() << "the screen is not scaled to 150 % or 200 %";
    }
    // The screen's pixel where one of the interface's begins (nearest, as
    // Windows' MulDiv rounds).
    int device(int logical) const { return MulDiv(logical, int(dpi), 96); }
    int percent() const { return int(dpi) * 100 / 96; }
    UINT dpi = 96;
};

} // namespace

TEST_F(ScaledScreenTest, TheWindowAndItsControlsTakeTheScaledPixels) {
    Tpd_form_probe& w = window();
    EXPECT_EQ(w.form.client_width(), 960);
    EXPECT_EQ(w.form.client_height(), 640);
    RECT client;
    GetClientRect(hwnd(w.form), &client);
    EXPECT_EQ(client.right, device(960));
    EXPECT_EQ(client.bottom, device(640));
    for (const duskline::platform::Control* control :
         {static_cast<duskline::platform::Control*>(&w.display_image),
          static_cast<duskline::platform::Control*>(&w.go_button),
          static_cast<duskline::platform::Control*>(&w.paste_button)}) {
        const Rect designed = control->bounds();
        const RECT device = device_rect(*control);
        // By their edges, so that controls that touch keep touching.
        EXPECT_EQ(device.left, this->device(designed.left));
        EXPECT_EQ(device.top, this->device(designed.top));
        EXPECT_EQ(device.right, this->device(designed.left + designed.width));
        EXPECT_EQ(device.bottom, this->device(designed.top + designed.height));
    }
}

TEST_F(ScaledScreenTest, TheDisplayShowsEveryScreenPixelsOwnPicturePixel) {
    Tpd_form_probe& w = window();
    // A checkerboard of single pixels, as large as the display in screen
    // pixels: drawn unscaled and magnified, it would show one colour.
    const Rect logical = w.display_image.bounds();
    duskline::Picture board(device(logical.left + logical.width) - device(logical.left),
                            device(logical.top + logical.height) - device(logical.top));
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.set_pixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFu : 0u);
    w.display_image.assign(board);
    w.display_image.repaint();

    // The guide lines lie across the display.
    const auto under_lines = [&](int device_row) {
        for (const Rect line : {w.top_marker_panel.bounds(), w.bottom_marker_panel.bounds()}) {
            const int top = device(line.top) - device(logical.top);
            const int bottom = device(line.top + line.height) - device(logical.top);
            if (device_row >= top && device_row < bottom)
                return true;
        }
        return false;
    };
    const duskline::test::Shot shot = shot_of(w.display_image);
    ASSERT_EQ(shot.width, board.width());
    ASSERT_EQ(shot.height, board.height());
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (!under_lines(y))
                wrong += shot.at(x, y) != ((x + y) % 2 == 0 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScaledScreenTest, GoShowsThePictureDrawnForTheScale) {
    Tpd_form_probe& w = window();
    const duskline::Picture cells = duskline::resources::go_button_cells(percent());
    ASSERT_FALSE(cells.empty());
    const int cell_width = cells.width() / 4;
    // Kept compressed in the program file: the same picture, drawn larger.
    const duskline::Picture unscaled = duskline::resources::go_button_cells(100);
    EXPECT_EQ(cell_width, percent() == 150 ? 92 : 122);
    EXPECT_EQ(cells.height(), percent() == 150 ? 35 : 46);
    EXPECT_EQ(cells.pixel(3, cells.height() / 2), unscaled.pixel(3, unscaled.height() / 2));
    // The up cell where the unscaled one lies, centred across the inner face
    // and against its top, from the screen pixel where that place begins.
    const int unscaled_cell_width = unscaled.width() / 4;
    const int left = 2 + (w.go_button.width() - 4 - unscaled_cell_width) / 2;
    const int top = 2;
    const auto first_device_pixel = [&](int logical) { return int(logical * dpi / 96); };
    const uint32_t transparent = cells.pixel(0, cells.height() - 1);
    const duskline::test::Shot shot = shot_of(w.go_button);
    int compared = 0, wrong = 0;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cell_width; ++x) {
            const uint32_t p = cells.pixel(x, y);
            if (p == transparent)
                continue;
            ++compared;
            wrong += shot.at(first_device_pixel(left) + x, first_device_pixel(top) + y) !=
                     (duskline::platform::rgb32_from_picture_pixel(p) & 0xFFFFFF);
        }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(wrong, 0);
}
