/*
 * Shared checks for the tests where a step runs out of memory: expect_unchanged compares the
 * window with a WindowState snapshot taken before the step, and expect_window_works then pastes
 * and runs through the buttons to show the window still works.
 */
#include "window_state.h"

#include "clipboard.h"

using duskline::Picture;

// Beyond the snapshot, a failed step must leave no run busy, no progress panel and no wait cursor,
// and must leave the top marker panel shown.
void expect_unchanged(const WindowState& before, Tpd_form_probe& w) {
    EXPECT_TRUE(w.loaded_bitmap == before.loaded);
    EXPECT_TRUE(w.working_bitmap == before.working);
    EXPECT_TRUE(w.display_image.picture() == before.shown);
    EXPECT_EQ(w.image_width(), before.image_width);
    EXPECT_EQ(w.image_height(), before.image_height);
    EXPECT_EQ(size_of(w.display_image), before.display);
    EXPECT_EQ(w.form.client_width(), before.client_width);
    EXPECT_EQ(w.form.client_height(), before.client_height);
    EXPECT_EQ(w.size_label.text(), before.size_readout);
    EXPECT_FALSE(w.run_busy());
    EXPECT_FALSE(w.progress_panel.visible());
    EXPECT_TRUE(w.top_marker_panel.visible());
    EXPECT_FALSE(duskline::test::wait_cursor_shown());
}

void expect_window_works(Tpd_form_probe& w, ModalWatch& modals) {
    put_picture_on_clipboard(300, 200);
    // Cleared so that only windows opened by the paste count.
    modals.seen.clear();
    click(w.paste_button);
    EXPECT_TRUE(modals.seen.empty());
    const Picture pasted = w.loaded_bitmap;
    EXPECT_EQ(pasted.width(), 300);
    EXPECT_EQ(pasted.pixel(10, 20), 70u | 60u << 8 | 30u << 16);

    // Queued for the first window, the finished prompt; the copied message then gets the default
    // answer.
    modals.then(ModalWatch::click("yes  -  copy image"));
    click(w.go_button);
    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_EQ(modals.seen[0].title, "    finished");
    EXPECT_EQ(modals.seen[1].text, copied_message);
    EXPECT_FALSE(w.working_bitmap == pasted);
    EXPECT_TRUE(w.loaded_bitmap == pasted);
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
    EXPECT_TRUE(duskline::platform::read_clipboard_picture() == w.working_bitmap);
}
