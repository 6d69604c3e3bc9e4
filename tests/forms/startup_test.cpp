// The main window as it opens.
#include <iterator>

#include "main_window_fixture.h"

using duskline::test::has_focus;

TEST_F(MainWindowTest, OpensInItsDesignedState) {
    Tpd_form_probe& w = window();
    EXPECT_EQ(duskline::test::window_title(w.form), "        duskline  utility");
    // The offscreen screen is smaller than 1431 x 1021: the designed size.
    EXPECT_EQ(w.form.client_width(), 960);
    EXPECT_EQ(w.form.client_height(), 640);
    EXPECT_EQ(w.display_image.bounds(), (Rect{30, 15, 900, 550}));
    EXPECT_EQ(w.top_marker_panel.bounds(), (Rect{30, 261, 900, 2}));
    EXPECT_EQ(w.bottom_marker_panel.bounds(), (Rect{30, 420, 900, 2}));
    EXPECT_EQ(w.darkness_label.text(), "+10");
    EXPECT_EQ(w.colour_label.text(), "+5");
    // The sample is 1350 x 825 shown in a 900 x 550 display, and both ratios are 2/3, so the
    // read-out rounds to 67%.
    EXPECT_EQ(w.size_label.text(), "1350 x 825    67%");
    EXPECT_FALSE(w.progress_panel.visible());
    EXPECT_FALSE(w.cancel_button.visible());
    EXPECT_TRUE(w.show_progress_checkbox.checked());
    // At this client size, start position 2255 puts the white line at top 261 and finish position
    // 3700 puts the black line at 420, matching the panel bounds above.
    EXPECT_EQ(w.start_trackbar.position(), 2255);
    EXPECT_EQ(w.finish_trackbar.position(), 3700);
    EXPECT_EQ(w.intensity_trackbar.position(), 30);
    EXPECT_EQ(w.colour_trackbar.position(), 20);
    EXPECT_EQ(duskline::test::caption(w.paste_button), "paste new  image");
    EXPECT_FALSE(w.result_form.visible());

    // Focus is only checked after activation, because focus starts with the paste button only once
    // the form is active.
    duskline::test::activate(w.form);
    EXPECT_TRUE(has_focus(w.paste_button));
}

TEST_F(MainWindowTest, TabVisitsTheSlidersThenTheButtonsLeftToRight) {
    Tpd_form_probe& w = window();
    duskline::test::activate(w.form);
    ASSERT_TRUE(has_focus(w.paste_button));
    // Skips what takes no focus: the panels, the progress bar, hidden cancel.
    const duskline::platform::Control* expected[] = {
        &w.go_button,       &w.copy_button,    &w.show_progress_checkbox, &w.restore_button,
        &w.help_button,     &w.start_trackbar, &w.finish_trackbar,        &w.intensity_trackbar,
        &w.colour_trackbar, &w.paste_button};
    // Each Tab is pressed on the control the previous step expected, so one wrong stop fails every
    // later step. The list ends at paste_button, so the order must wrap around.
    const duskline::platform::Control* at = &w.paste_button;
    for (size_t step = 0; step < std::size(expected); ++step) {
        press_key(*at, Key::tab);
        EXPECT_TRUE(has_focus(*expected[step])) << "Tab number " << step + 1;
        at = expected[step];
    }
}

TEST_F(MainWindowTest, PicturesAreTheSampleAndIndependent) {
    Tpd_form_probe& w = window();
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.image_height(), 825);
    ASSERT_EQ(w.loaded_bitmap.width(), 1350);
    ASSERT_EQ(w.loaded_bitmap.height(), 825);
    EXPECT_TRUE(w.loaded_bitmap == w.working_bitmap);
    EXPECT_TRUE(w.loaded_bitmap == w.display_image.picture());
    // One decoded sample, shared until someone writes.
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(w.display_image.picture()));

    // XOR with 0x00FFFFFF flips every colour bit and keeps alpha, so the written pixel always
    // differs from the original. Pixel (10, 700) lies inside the 1350 x 825 sample.
    const uint32_t before = w.loaded_bitmap.pixel(10, 700);
    w.working_bitmap.set_pixel(10, 700, before ^ 0x00FFFFFF);
    EXPECT_EQ(w.loaded_bitmap.pixel(10, 700), before);
    EXPECT_EQ(w.display_image.picture().pixel(10, 700), before);
}

TEST_F(MainWindowTest, ClosingReleasesThePictures) {
    Tpd_form_probe& w = window();
    // Closing without changes must raise no dialog. Only the later FormDestroy call empties both
    // pictures.
    w.form.close();
    EXPECT_TRUE(modals.seen.empty());
    w.FormDestroy();
    EXPECT_TRUE(w.loaded_bitmap.empty());
    EXPECT_TRUE(w.working_bitmap.empty());
}
