// Pictures in through paste, back through restore, out through copy; the help
// button.
#include <string>
#include <vector>

#include "clipboard.h"
#include "help_browser.h"
#include "main_window_fixture.h"
#include "pixel_storage.h"
#include "png_files.h"

using duskline::Picture;

TEST_F(MainWindowTest, PasteWithoutAPictureChangesNothing) {
    Tpd_form_probe& w = window();
    // The copy taken before the two clicks lets the comparison after them show that neither failed
    // paste touched the working picture.
    const Picture before = w.working_bitmap;
    // Two failing paths, text and then an empty clipboard; each click shows its own error box,
    // hence exactly two boxes below.
    duskline::test::put_text_on_clipboard("just text");
    click(w.paste_button);
    duskline::test::clear_clipboard();
    click(w.paste_button);

    ASSERT_EQ(modals.seen.size(), 2u);
    for (const SeenModal& box : modals.seen) {
        EXPECT_EQ(box.text, "error: no image has been copied for pasting here");
        EXPECT_EQ(box.title, "duskline");
    }
    EXPECT_TRUE(w.working_bitmap == before);
    // Still the start picture: 1350 x 825 shown at 67 %, and the window has not been resized from
    // its width of 960.
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.size_label.text(), "1350 x 825    67%");
    EXPECT_EQ(w.form.client_width(), 960);
}

// The picture menu's "copy settings as command": the sliders as duskline-cli's
// options, as plain text another program pastes.
TEST_F(MainWindowTest, CopySettingsAsCommandPutsTheSlidersOnTheClipboard) {
    Tpd_form_probe& w = window();
    struct Case {
        int white, black, darken, colour;
        std::string command;
    };
    // The darken and colour sliders are printed as offsets from their neutral 20 and 15, with a
    // sign unless zero: darken 30 gives +10, 0 gives -20, 40 gives +20; colour 20 gives +5, 15
    // gives 0, 0 gives -15. The white and black positions are printed as they are.
    const Case cases[] = {
        {2255, 3700, 30, 20, "duskline-cli --white 2255 --black 3700 --darken +10 --colour +5"},
        {0, 5000, 0, 15, "duskline-cli --white 0 --black 5000 --darken -20 --colour 0"},
        {4999, 5000, 40, 0, "duskline-cli --white 4999 --black 5000 --darken +20 --colour -15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        w.start_trackbar.set_position(c.white);
        w.finish_trackbar.set_position(c.black);
        w.intensity_trackbar.set_position(c.darken);
        w.colour_trackbar.set_position(c.colour);
        // Cleared on each pass, so the single box counted below belongs to this case's copy.
        modals.seen.clear();
        w.copy_command_menuClick();
        EXPECT_EQ(duskline::test::clipboard_text(), c.command);
        ASSERT_EQ(modals.seen.size(), 1u);
        // The message shows the command as its last line.
        EXPECT_TRUE(modals.seen[0].text.ends_with(c.command)) << modals.seen[0].text;
        EXPECT_NE(modals.seen[0].text.find("copied to"), std::string::npos);
    }
}

TEST_F(MainWindowTest, PasteSquarePictureStandsInTheMiddleOfTheWindow) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(1000, 1000);
    // The counter is read through a pointer, so it shows the resizes that happen after this call.
    auto resizes = count_resizes();
    click(w.paste_button);

    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(w.image_width(), 1000);
    EXPECT_EQ(w.image_height(), 1000);
    // 1000 pixels fit into 550 high at 55 %, and (960 - 550) / 2 = 205 puts the 550 wide display
    // in the middle.
    EXPECT_EQ(w.display_image.bounds(), (Rect{205, 15, 550, 550}));
    // The row of controls keeps the window's width; it grows by the 4 rows
    // the left slider needs to end above the read-out "+10", and that resize
    // lays out along the pasted size.
    EXPECT_EQ(w.form.client_width(), 960);
    EXPECT_EQ(w.form.client_height(), 644);
    EXPECT_EQ(*resizes, 1);
    EXPECT_FALSE(w.fit_suppressed);
    // The white slider stands 30 pixels left of the display's left edge at 205; the black one
    // stands 4 pixels right of its right edge at 205 + 550 = 755.
    EXPECT_EQ(w.start_trackbar.left(), 175);
    EXPECT_EQ(w.finish_trackbar.left(), 759);
    EXPECT_EQ(w.size_label.text(), "1000 x 1000   55%");
    EXPECT_TRUE(w.loaded_bitmap == w.working_bitmap);
    // Equal pixels alone would not prove one read; shared storage does.
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(w.working_bitmap)); // one read, shared
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
    EXPECT_EQ(w.loaded_bitmap.pixel(10, 20), 70u | 60u << 8 | 30u << 16);
}

TEST_F(MainWindowTest, PasteThatFailsChangesNothing) {
    Tpd_form_probe& w = window();
    const std::string not_png = "not a PNG";
    const struct {
        const char* name;
        std::vector<uint8_t> png;
        // The allocation limit of 0 makes the very first allocation fail, which gives the memory
        // message with the picture's size.
        int64_t allocations; // before memory runs out; -1: never
        const char* message;
    } cases[] = {
        // Reported as failures are, in the error box (a full stop appended).
        {"unreadable data",
         {not_png.begin(), not_png.end()},
         -1,
         "error: the picture on the clipboard could not be read."},
        {"no memory for the picture", duskline::test::one_colour_png(1000, 800, {1, 2, 3}), 0,
         "error: not enough memory to paste this picture (1000 x 800 pixels)"},
    };
    // Each case offers its bytes as a PNG, and the fixture's helper checks the message and that
    // the window and pictures stay as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        duskline::test::offer_png_on_clipboard(c.png);
        expect_failed_paste_changes_nothing(w, modals, c.allocations, c.message);
    }
}

TEST_F(MainWindowTest, PasteSmallPictureIsEnlarged) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(300, 200);
    click(w.paste_button);
    // 200 rows grow to 550, a scale of 2.75 (275 %), so 300 columns become 825, and (960 - 825) /
    // 2 = 67.5 truncates to 67.
    EXPECT_EQ(w.display_image.bounds(), (Rect{67, 15, 825, 550}));
    EXPECT_EQ(w.form.client_width(), 960); // help and restore stay inside
    EXPECT_EQ(w.size_label.text(), "300 x 200   275%");
}

TEST_F(MainWindowTest, PasteWideStripRefitsAfterTheHeightChange) {
    Tpd_form_probe& w = window();
    // The client width of 1200 is set before the paste, so the paste's layout starts from that
    // width.
    w.form.set_client_width(1200); // widened by the user: the display stays 900 x 550
    put_picture_on_clipboard(2000, 501);
    std::vector<int> finish_lefts;
    // The recorder wraps the form's own handler, so layout still runs and the black slider's left
    // is read after each resize.
    auto original = w.form.on_resize;
    w.form.on_resize = [&] {
        original();
        finish_lefts.push_back(w.finish_trackbar.left());
    };
    click(w.paste_button);

    // The refit comes out 2 pixels narrower than the row's room of 900, so it
    // stands 1 pixel in, its right slider 4 pixels beyond it.
    EXPECT_EQ(finish_lefts, (std::vector<int>{934, 933}));
    EXPECT_EQ(w.form.client_width(), 960);
    // The 90 rows outside the display are the same as at start (640 - 550), so 225 rows give 315.
    EXPECT_EQ(w.form.client_height(), 315);
    EXPECT_EQ(w.display_image.bounds(), (Rect{31, 15, 898, 225}));
    EXPECT_EQ(w.size_label.text(), "2000 x 501   45%");
}

TEST_F(MainWindowTest, PasteThatKeepsTheSizeLeavesTheFitSuppressedForOneResize) {
    Tpd_form_probe& w = window();
    // At 1/3, 2700 x 1650 needs the same 900 x 550 as the start picture at 67 %, so no resize
    // happens and the flag stays set.
    put_picture_on_clipboard(2700, 1650);
    auto resizes = count_resizes();
    click(w.paste_button);
    EXPECT_EQ(*resizes, 0);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{900, 550}));
    EXPECT_EQ(w.size_label.text(), "2700 x 1650   33%");
    EXPECT_TRUE(w.fit_suppressed);

    // The first resize only clears the flag; the second fits 1350 x 825, half the picture, into
    // 1410 - 60 by 915 - 90.
    w.form.set_client_width(1410); // e.g. maximised: keeps the size, clears the flag
    w.form.set_client_height(915); // the following resize fits
    EXPECT_EQ(*resizes, 2);
    EXPECT_FALSE(w.fit_suppressed);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{1350, 825}));
}

TEST_F(MainWindowTest, RestoreAfterPasteAndRuns) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(400, 300);
    click(w.paste_button);
    const Picture pasted = w.loaded_bitmap;

    // The answer is queued before GO, so the result dialog after the run is answered "yes" and the
    // result is kept.
    modals.then(ModalWatch::click("yes"));
    click(w.go_button);
    EXPECT_FALSE(w.working_bitmap == pasted);
    EXPECT_TRUE(w.loaded_bitmap == pasted);

    click(w.restore_button);
    EXPECT_TRUE(w.working_bitmap == pasted);
    EXPECT_TRUE(w.display_image.picture() == pasted);
    // 300 rows grow to 550 and 400 columns to 733.3, truncated to 733.
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{733, 550}));
}

TEST_F(MainWindowTest, CopyPutsTheDisplayedPictureOnTheClipboard) {
    Tpd_form_probe& w = window();
    click(w.copy_button);
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, copied_message);
    ASSERT_TRUE(duskline::platform::clipboard_has_picture());
    const Picture copied = duskline::platform::read_clipboard_picture();
    EXPECT_EQ(copied.width(), 1350);
    EXPECT_EQ(copied.height(), 825);
    // With nothing pasted, the copy is the start picture as loaded.
    EXPECT_TRUE(copied == w.loaded_bitmap);
}

TEST_F(MainWindowTest, HelpOpensTheAddressOrSaysWhyNot) {
    Tpd_form_probe& w = window();
    std::vector<std::string> opened;
    bool works = true;
    // The opener records each address and reports success or failure from the flag, so one click
    // can succeed and the next fail.
    duskline::platform::set_browser_opener([&](const std::string& url) {
        opened.push_back(url);
        return works;
    });
    click(w.help_button);
    EXPECT_TRUE(modals.seen.empty());
    works = false;
    click(w.help_button);
    // Reset before the locals captured by reference go away, so no later opening reaches them.
    duskline::platform::set_browser_opener({});

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].starts_with("https://"));
    EXPECT_TRUE(opened[0].ends_with("/companion/image_duskline.php"));
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text,
              "error: unable to open your browser window and connect to the Pellamar web site");
}

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: left 0 width
// 10 against left 10 gives 10 < 10, false.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

} // namespace

// A narrow display stands in the middle of the window with the side sliders
// beside it, above the row of controls: they cover none of its captions.
TEST_F(MainWindowTest, SideSlidersBesideANarrowDisplayLeaveTheRowClear) {
    Tpd_form_probe& w = window();
    // The controls of the row under the display that the side sliders must not cover.
    const duskline::platform::Control* row[] = {&w.Label3,
                                                &w.Label4,
                                                &w.darkness_label,
                                                &w.colour_label,
                                                &w.Label1,
                                                &w.show_progress_checkbox,
                                                &w.intensity_trackbar,
                                                &w.colour_trackbar,
                                                &w.size_label};
    const duskline::Size pictures[] = {{1000, 1000}, {500, 700}, {801, 533}};
    for (const duskline::Size& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        put_picture_on_clipboard(picture.width, picture.height);
        click(w.paste_button);
        ASSERT_EQ(w.image_width(), picture.width);
        // Every pasted size checks both side sliders against every control of the row.
        for (const duskline::platform::Slider* slider : {&w.start_trackbar, &w.finish_trackbar})
            for (const duskline::platform::Control* control : row)
                EXPECT_FALSE(overlap(slider->bounds(), control->bounds()))
                    << slider->bounds() << " covers " << control->bounds();
    }
}
