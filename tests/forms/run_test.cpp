// The darkening run behind GO and its result dialog.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "clipboard.h"
#include "darkening.h"
#include "main_window_fixture.h"
#include "pixel_storage.h"
#include "strengths.h"

using duskline::Picture;
using duskline::test::at_next_message_pass;
using duskline::test::ProgressWatch;

namespace {

// Every pixel of rows start_row.. as darken_pixel gives it, the rest untouched.
void expect_darkened(const Picture& before, const Picture& after, int start_row, int ramp_length,
                     long double darken_amount, long double colour_factor) {
    ASSERT_EQ(before.width(), after.width());
    ASSERT_EQ(before.height(), after.height());
    int wrong = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const uint32_t expected = y < start_row
                                          ? before.pixel(x, y)
                                          : darken_pixel(before.pixel(x, y), y - start_row,
                                                         ramp_length, darken_amount, colour_factor);
            if (after.pixel(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST_F(MainWindowTest, RunDarkensFromTheWhiteLineAndYesKeepsIt) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    modals.then(ModalWatch::click("yes"));
    click_go();

    ASSERT_EQ(modals.seen.size(), 1u);
    const SeenModal& dialog = modals.seen[0];
    EXPECT_FALSE(dialog.message_box);
    EXPECT_EQ(dialog.title, "    finished");
    EXPECT_EQ(w.progress_bar.value(), 452); // the last position the run set
    EXPECT_EQ(w.progress_bar.maximum(), 454);

    // Rows 372 (the white line) to 824; the ramp runs to row 610.
    expect_darkened(before, w.working_bitmap, 372, 238, duskline::darken_amount_from(30, 40),
                    duskline::colour_factor_from(20, 30));
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
    EXPECT_TRUE(w.loaded_bitmap == before);
    EXPECT_FALSE(w.progress_panel.visible());
    EXPECT_TRUE(w.top_marker_panel.visible());
    EXPECT_TRUE(w.bottom_marker_panel.visible());
    EXPECT_FALSE(w.run_busy());
}

TEST_F(MainWindowTest, UndoAndTheCloseBoxRestoreThePicture) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    modals.then(ModalWatch::click("no  -  undo"));
    click_go();
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_TRUE(w.display_image.picture() == before);

    modals.then(ModalWatch::close_window());
    click_go();
    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_TRUE(w.display_image.picture() == before);
}

TEST_F(MainWindowTest, YesCopyCopiesAfterTheDialogClosed) {
    Tpd_form_probe& w = window();
    duskline::test::put_text_on_clipboard("something else");
    modals.then(ModalWatch::click("yes  -  copy image"));
    click_go();

    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_EQ(modals.seen[0].title, "    finished");
    EXPECT_EQ(modals.seen[1].text, copied_message);
    EXPECT_EQ(modals.seen[1].title, "duskline");
    ASSERT_TRUE(duskline::platform::clipboard_has_picture());
    EXPECT_TRUE(duskline::platform::read_clipboard_picture() == w.working_bitmap);
    EXPECT_FALSE(w.working_bitmap == w.loaded_bitmap);
}

TEST_F(MainWindowTest, SuccessiveRunsAccumulateAndRestoreGoesBack) {
    Tpd_form_probe& w = window();
    const Picture loaded = w.loaded_bitmap;
    modals.then(ModalWatch::click("yes"));
    click_go();
    const Picture once = w.working_bitmap;
    modals.then(ModalWatch::click("yes"));
    click_go();
    expect_darkened(once, w.working_bitmap, 372, 238, 64, duskline::colour_factor_from(20, 30));
    EXPECT_TRUE(w.loaded_bitmap == loaded);

    click(w.restore_button);
    EXPECT_TRUE(w.working_bitmap == loaded);
    EXPECT_TRUE(w.display_image.picture() == loaded);

    modals.then(ModalWatch::click("yes"));
    click_go();
    EXPECT_TRUE(w.working_bitmap == once);
}

TEST_F(MainWindowTest, RefusalsChangeNothing) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;

    w.intensity_trackbar.set_position(20);
    w.colour_trackbar.set_position(15);
    click_go();
    // The white line below the black one cannot be made with the sliders'
    // handlers, which push each other; place the thumbs behind their backs.
    w.intensity_trackbar.set_position(21);
    duskline::test::place_thumb_silently(w.start_trackbar, 4000);
    click_go();

    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_EQ(modals.seen[0].text, "The sliders for darken and colour are both set to zero.\n\n"
                                   "There will be no change to the image.");
    EXPECT_EQ(modals.seen[0].title, "duskline");
    EXPECT_EQ(modals.seen[0].icon, BoxIcon::none);
    EXPECT_EQ(modals.seen[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(modals.seen[1].text, "error: white line is below black line");
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_FALSE(w.progress_panel.visible());
}

TEST_F(MainWindowTest, CancelRestoresThePictureWithoutDialog) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    // The click arrives in the run's first message pass.
    at_next_message_pass([&w] {
        EXPECT_TRUE(w.cancel_button.visible());
        click(w.cancel_button);
    });
    click_go();
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_TRUE(w.display_image.picture() == before);
    EXPECT_FALSE(w.progress_panel.visible());
    EXPECT_FALSE(w.cancel_button.visible());
    EXPECT_TRUE(w.top_marker_panel.visible());
    EXPECT_FALSE(w.run_busy());
}

TEST_F(MainWindowTest, WhiteLineOnTheBottomEdgeProcessesNoRows) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    w.start_trackbar.set_position(5000); // pushes the black line along
    EXPECT_EQ(w.finish_trackbar.position(), 5000);
    modals.then(ModalWatch::click("yes"));
    click_go();
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(w.progress_bar.maximum(), 1);
    EXPECT_TRUE(w.working_bitmap == before);
}

TEST_F(MainWindowTest, WithoutProgressTheDisplayWaitsForTheEnd) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    w.show_progress_checkbox.set_checked(false);
    bool display_unchanged_during_run = false;
    // Looks at the display when the bar first moves, with rows written.
    const ProgressWatch watch(w.progress_bar, [&](int value) {
        if (value > 0 && !display_unchanged_during_run)
            display_unchanged_during_run =
                w.display_image.picture() == before && !(w.working_bitmap == before);
    });
    modals.then(ModalWatch::click("yes"));
    click_go();
    EXPECT_TRUE(display_unchanged_during_run);
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
}

TEST_F(MainWindowTest, RunWithoutMemoryIsUndoneWithItsOwnMessage) {
    Tpd_form_probe& w = window();
    w.working_bitmap.set_pixel(0, 0, 1); // the working picture no longer shares the loaded one
    const Picture before = w.working_bitmap;
    w.display_image.assign(before);
    // The run's own copy of the picture, then the display's copy (shown as the
    // run goes): each in turn finds no memory.
    for (const int64_t allocations : {0, 1}) {
        SCOPED_TRACE(allocations);
        modals.seen.clear();
        w.pixel_storage.fail_allocations_after(allocations);
        click_go();
        w.pixel_storage.fail_allocations_after(-1);

        ASSERT_EQ(modals.seen.size(), 1u); // the message, no result dialog
        EXPECT_EQ(modals.seen[0].text,
                  "error: not enough memory to darken this picture (1350 x 825 pixels)");
        EXPECT_TRUE(w.working_bitmap == before);
        EXPECT_TRUE(w.display_image.picture() == before);
        EXPECT_FALSE(w.progress_panel.visible());
        EXPECT_TRUE(w.top_marker_panel.visible());
        EXPECT_FALSE(w.run_busy());
    }
}

TEST_F(MainWindowTest, GoPasteAndRestoreDoNothingDuringARun) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    int nested_dialogs = 0;
    at_next_message_pass([&] {
        click(w.go_button);
        click(w.restore_button);
        click(w.paste_button);
        nested_dialogs = int(modals.seen.size());
    });
    modals.then(ModalWatch::click("yes"));
    click_go();
    EXPECT_EQ(nested_dialogs, 0);
    ASSERT_EQ(modals.seen.size(), 1u);
    expect_darkened(before, w.working_bitmap, 372, 238, 64, duskline::colour_factor_from(20, 30));
}

// With "show progress" ticked the display shows the rows done so far, which
// nobody has judged yet: a copy in the middle of a run would put that
// half-darkened picture on the clipboard. Copy does nothing during a run,
// as GO, paste and restore do.
TEST_F(MainWindowTest, CopyDoesNothingDuringARun) {
    Tpd_form_probe& w = window();
    ASSERT_TRUE(w.show_progress_checkbox.checked());
    const Picture before = w.working_bitmap;
    duskline::test::put_text_on_clipboard("held before the run");

    // Message passes that take a while, so that the display shows the first
    // rows long before the last; the click comes in the pass after it did.
    duskline::test::EveryMessagePass slow_passes(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    bool display_half_done = false;
    const ProgressWatch watch(w.progress_bar, [&](int value) {
        // The bar shows the rows done less one: the last row sets it to its
        // maximum less two. The first rows of the ramp change little or nothing.
        if (display_half_done || value >= w.progress_bar.maximum() - 2 ||
            w.display_image.picture() == before)
            return;
        display_half_done = true;
        slow_passes.stop();
        at_next_message_pass([&] { click(w.copy_button); });
    });
    modals.then(ModalWatch::click("yes"));
    click_go();

    EXPECT_TRUE(display_half_done);
    ASSERT_EQ(modals.seen.size(), 1u); // the result dialog, no message of a copy
    EXPECT_EQ(modals.seen[0].title, "    finished");
    EXPECT_FALSE(duskline::platform::clipboard_has_picture());
    EXPECT_EQ(duskline::test::clipboard_text(), "held before the run");
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunUndoesIt) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    at_next_message_pass([&w] { w.form.close(); });
    click_go();
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(w.working_bitmap == before);
}
