// Qt only: a display far higher than any screen makes the guide line's
// mapping overflow 32 bits, a failure inside a real handler. Windows keeps
// every window within 32767 pixels, so no display there is high enough.
#include "main_window_fixture.h"

TEST_F(MainWindowTest, FailureInAHandlerShowsTheErrorBoxAndGoesOn) {
    Tpd_form_probe& w = window();
    // A display this high makes 5000 x height overflow 32 bits in the mapping.
    w.display_image.resize(900, 500000);
    w.finish_trackbar.set_focus();
    press_key(w.finish_trackbar, Key::end);
    // The key and its end each raise the handler, and each failure is reported.
    ASSERT_GE(modals.seen.size(), 1u);
    const size_t reported = modals.seen.size();
    for (const SeenModal& box : modals.seen) {
        EXPECT_EQ(box.text, "Integer overflow.");
        EXPECT_EQ(box.title, "duskline");
        EXPECT_EQ(box.icon, BoxIcon::stop);
    }
    EXPECT_EQ(w.finish_trackbar.position(), 5000); // the thumb stays where it was put
    EXPECT_EQ(w.bottom_marker_panel.top(), 420);   // the line did not move

    w.display_image.resize(900, 550);
    press_key(w.finish_trackbar, Key::home); // pushes the white line up to 0
    EXPECT_EQ(modals.seen.size(), reported);
    EXPECT_EQ(w.start_trackbar.position(), 0);
    EXPECT_EQ(w.top_marker_panel.top(), 13);
    EXPECT_EQ(w.bottom_marker_panel.top(), 13);
}
