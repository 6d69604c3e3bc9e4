// The live preview: the display's own pixels as the next GO would leave them,
// and the guide lines dragged on the picture. Run on an unscaled screen and,
// as forms_live_preview_200_test, on one scaled to 200 %.
#include <chrono>
#include <thread>

#include "darkening.h"
#include "main_window_fixture.h"
#include "strengths.h"

using duskline::Picture;
using duskline::PreviewFrame;
using duskline::test::drag_vertically;
using duskline::test::let_messages_through;

namespace {

// Lets events through until the preview has shown the frame of the last
// setting (a few seconds at most).
void wait_for_preview(Tpd_form_probe& w) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        let_messages_through(2);
        if (w.live_preview_settled())
            return;
    } while (std::chrono::steady_clock::now() < give_up);
    ADD_FAILURE() << "the preview never settled";
}

// The picture pixel that device pixel (x, y) of the display shows: the one
// under its centre.
uint32_t shown_pixel(const Picture& picture, int x, int y, int device_width, int device_height) {
    return picture.pixel(
        int((2 * int64_t(x) + 1) * picture.width() / (2 * int64_t(device_width))),
        int((2 * int64_t(y) + 1) * picture.height() / (2 * int64_t(device_height))));
}

// The device row where the display row that a guide line marks begins: the
// line's 2 pixels cover the two display rows just above that row.
int device_row_of(const duskline::platform::Panel& line,
                  const duskline::platform::DisplayImage& display, int device_height) {
    const int display_row = line.top() + 2 - display.top();
    return int(int64_t(display_row) * device_height / display.height());
}

// Every pixel of the preview is the transform of the pixel the display
// shows there, with the lines at the device rows where they are drawn.
void expect_preview_of_displayed_picture(Tpd_form_probe& w) {
    const duskline::platform::Rect device = w.display_image.device_size();
    const PreviewFrame& frame = w.display_image.preview();
    ASSERT_EQ(frame.width, device.width);
    ASSERT_EQ(frame.height, device.height);
    const Picture& picture = w.display_image.picture();
    const int start_row = device_row_of(w.top_marker_panel, w.display_image, device.height);
    const int finish_row = device_row_of(w.bottom_marker_panel, w.display_image, device.height);
    const long double darken =
        duskline::darken_amount_from(w.intensity_trackbar.position(), w.intensity_trackbar.max());
    const long double colour =
        duskline::colour_factor_from(w.colour_trackbar.position(), w.colour_trackbar.max());
    int wrong = 0;
    for (int y = 0; y < device.height; ++y)
        for (int x = 0; x < device.width; ++x) {
            const uint32_t shown = shown_pixel(picture, x, y, device.width, device.height);
            const uint32_t expected =
                y < start_row
                    ? shown
                    : darken_pixel(shown, y - start_row, finish_row - start_row, darken, colour);
            if ((frame.row(y)[x] & 0xFFFFFF) != expected && ++wrong <= 5)
                ADD_FAILURE() << "device pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
}

struct PreviewCase {
    const char* what;
    int white, black;   // side slider positions, 0 .. 5000
    int darken, colour; // strength slider positions (neutral 20 and 15)
};

} // namespace

TEST_F(MainWindowTest, LivePreviewShowsWhatGoWouldDoToTheDisplayedPixels) {
    Tpd_form_probe& w = window();
    EXPECT_FALSE(w.live_preview_checked()); // off at start
    w.live_previewClick();
    EXPECT_TRUE(w.live_preview_checked());

    const PreviewCase cases[] = {
        {"both lines at the top, darken +20, colour -15", 0, 0, 40, 0},
        {"both lines at the bottom, darken -20, colour +15", 5000, 5000, 0, 30},
        {"both lines on one row, darken 0, colour +15", 2500, 2500, 20, 30},
        {"the lines at their limits, darken +20, colour +15", 0, 5000, 40, 30},
        {"the lines as at start, darken -20, colour -15", 2255, 3700, 0, 0},
        {"a ramp, darken 0, colour -15", 1003, 3999, 20, 0},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The black line first where it goes down, so nothing is pushed.
        if (c.black >= w.finish_trackbar.position()) {
            w.finish_trackbar.set_position(c.black);
            w.start_trackbar.set_position(c.white);
        } else {
            w.start_trackbar.set_position(c.white);
            w.finish_trackbar.set_position(c.black);
        }
        ASSERT_EQ(w.start_trackbar.position(), c.white);
        ASSERT_EQ(w.finish_trackbar.position(), c.black);
        w.intensity_trackbar.set_position(c.darken);
        w.colour_trackbar.set_position(c.colour);
        wait_for_preview(w);
        expect_preview_of_displayed_picture(w);
    }
}

TEST_F(MainWindowTest, LivePreviewLeavesGoBitForBitAsWithoutIt) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    modals.then(ModalWatch::click("yes"));
    click_go();
    const Picture without_preview = w.working_bitmap;
    modals.then(ModalWatch::click("yes"));

    w.restore_button.click_from_program();
    ASSERT_TRUE(w.working_bitmap == before);
    w.live_previewClick();
    wait_for_preview(w);
    click_go();
    EXPECT_TRUE(w.working_bitmap == without_preview);
    // After "yes", what the next GO would do to the kept result.
    wait_for_preview(w);
    expect_preview_of_displayed_picture(w);
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
}

TEST_F(MainWindowTest, LivePreviewEndsABurstOfChangesOnTheLastSetting) {
    Tpd_form_probe& w = window();
    w.live_previewClick();
    for (int position = 0; position <= 40; ++position) {
        w.intensity_trackbar.set_position(position);
        w.finish_trackbar.set_position(2255 + position * 50);
        let_messages_through(); // some frames come, most are overtaken
    }
    wait_for_preview(w);
    expect_preview_of_displayed_picture(w);
}

TEST_F(MainWindowTest, TurningThePreviewOffShowsThePictureAsItIs) {
    Tpd_form_probe& w = window();
    w.live_previewClick();
    wait_for_preview(w);
    EXPECT_FALSE(w.display_image.preview().empty());
    w.live_previewClick();
    EXPECT_FALSE(w.live_preview_checked());
    EXPECT_TRUE(w.display_image.preview().empty());
    // A slider moved now brings no frame back.
    w.intensity_trackbar.set_position(5);
    wait_for_preview(w);
    EXPECT_TRUE(w.display_image.preview().empty());
#ifdef DUSKLINE_TEST_QT_WIDGETS
    // What is on screen is the picture, each device pixel its own.
    const duskline::platform::Rect device = w.display_image.device_size();
    const QImage shot = widget(w.display_image)->grab().toImage();
    ASSERT_EQ(shot.width(), device.width);
    const Picture& picture = w.display_image.picture();
    for (int y = 0; y < device.height; y += 7)
        for (int x = 0; x < device.width; x += 5) {
            const uint32_t p = shown_pixel(picture, x, y, device.width, device.height);
            ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFFu,
                      ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF))
                << x << ", " << y;
        }
#endif
}

TEST_F(MainWindowTest, DraggingALineMovesItsSliderAndTheSliderMovesTheLine) {
    Tpd_form_probe& w = window();
    // The black line's 2 pixels cover the two display rows above its row.
    const int black_y = w.bottom_marker_panel.top() - w.display_image.top() + 1;
    drag_vertically(w.display_image, 100, black_y, black_y + 40);
    const int moved_row = w.bottom_marker_panel.top() + 2 - w.display_image.top();
    EXPECT_EQ(moved_row, black_y + 1 + 40);
    // The slider stands where its line is drawn.
    EXPECT_EQ(duskline::position_to_row(w.finish_trackbar.position(), w.display_image.height(),
                                        w.finish_trackbar.max()),
              moved_row);

    // Dragged above the white line, the black line pushes it up as its
    // slider would.
    const int white_row = w.top_marker_panel.top() + 2 - w.display_image.top();
    drag_vertically(w.display_image, 100, moved_row - 1, white_row - 61);
    EXPECT_EQ(w.start_trackbar.position(), w.finish_trackbar.position());
    EXPECT_EQ(w.top_marker_panel.top(), w.bottom_marker_panel.top());

    // A press away from the lines moves nothing.
    const int white_before = w.start_trackbar.position();
    drag_vertically(w.display_image, 100, w.display_image.height() - 3, 5);
    EXPECT_EQ(w.start_trackbar.position(), white_before);

    // The slider moves the line.
    w.start_trackbar.set_position(0);
    EXPECT_EQ(w.top_marker_panel.top(), w.display_image.top() - 2);
}
