// Memory running out in the steps that take it: a paste, a run (its own copy
// of the picture, the display's copy). Each ends with its own message, leaves
// the pictures exactly as they were, and the window goes on working
// afterwards. The pixel allocator's fault injection fails each picture buffer
// in turn; memory_limit_test.cpp runs short of real memory.
#include <functional>
#include <vector>

#include "main_window_fixture.h"
#include "pixel_storage.h"
#include "png_files.h"
#include "window_state.h"

using duskline::Picture;

TEST_F(MainWindowTest, EachPictureBufferThatCannotBeHadLeavesTheWindowWorking) {
    Tpd_form_probe& w = window();
    const std::vector<uint8_t> palette_png =
        duskline::test::palette_png(40, 30, {{1, 2, 3}, {200, 100, 50}});
    auto paste = [&w] { click(w.paste_button); };
    auto run = [&w] { click(w.go_button); };
    auto paste_first = [&] {
        put_picture_on_clipboard(400, 300);
        paste();
    };

    // The paste of an 8-bit RGB picture, decoded straight into its own
    // buffer, and a run on a picture of its own are tested beside paste and
    // run; here the other ways in, and a run right after a paste, when the
    // loaded, the working and the displayed picture still share one buffer.
    const struct {
        const char* name;
        std::function<void()> arrange; // with memory to spare
        std::function<void()> act;     // with `allocations` buffers to be had
        int64_t allocations;
        const char* message;
    } cases[] = {
    // Windows' clipboard hands PNG files to our decoder alone, which takes
    // 8-bit RGB only (png_decode.h): a palette PNG is not pasted there yet.
#ifndef _WIN32
        {"paste of a palette PNG, converted to colour",
         [&] { duskline::test::offer_png_on_clipboard(palette_png); }, paste, 0,
         "error: not enough memory to paste this picture (40 x 30 pixels)"},
#endif
        {"paste of an image from another window of the program",
         [] { put_picture_on_clipboard(40, 30); }, paste, 0,
         "error: not enough memory to paste this picture (40 x 30 pixels)"},
        {"run right after a paste: its own copy of the picture", paste_first, run, 0,
         "error: not enough memory to darken this picture (400 x 300 pixels)"},
        {"run right after a paste: the display's copy", paste_first, run, 1,
         "error: not enough memory to darken this picture (400 x 300 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const WindowState before = WindowState::of(w);
        modals.seen.clear();

        w.pixel_storage.fail_allocations_after(c.allocations);
        c.act();
        w.pixel_storage.fail_allocations_after(-1);

        ASSERT_EQ(modals.seen.size(), 1u); // the message, and no result dialog
        EXPECT_EQ(modals.seen[0].text, c.message);
        expect_unchanged(before, w);
        expect_window_works(w, modals);
    }
}

// The buffers a run takes are ready before it starts, whatever the user
// answered last, so no run waits for fresh memory; and none of another size
// is kept.
TEST_F(MainWindowTest, TheNextRunsBuffersAreReadyAfterEveryAnswer) {
    Tpd_form_probe& w = window();
    auto paste = [&](int width, int height) {
        put_picture_on_clipboard(width, height);
        click(w.paste_button);
    };
    auto kept = [&w] {
        w.pixel_storage.wait_for_preparation();
        return w.pixel_storage.kept_sizes();
    };
    const size_t pixels = 2048 * 1536; // 12 MiB: a large buffer
    paste(2048, 1536);
    EXPECT_EQ(kept(), std::vector<size_t>(2, pixels)); // its own copy and the display's
    for (const char* answer :
         {"no  -  undo", "yes", "yes", "yes  -  copy image", "no  -  undo", "yes"}) {
        SCOPED_TRACE(answer);
        modals.then(ModalWatch::click(answer));
        click(w.go_button);
        EXPECT_EQ(kept(), std::vector<size_t>(2, pixels));
    }
    click(w.restore_button);
    EXPECT_EQ(kept(), std::vector<size_t>(2, pixels));

    // Without the rows shown as they are done, a run takes no display copy.
    w.show_progress_checkbox.set_checked(false);
    paste(2048, 1024);
    EXPECT_EQ(kept(), std::vector<size_t>(1, 2048 * 1024));
}
