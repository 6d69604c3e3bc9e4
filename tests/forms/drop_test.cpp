// Files dragged from a file manager and dropped on the window are taken as a
// paste takes copied files, without the clipboard: the first that holds a
// readable picture. A drop during a run is refused.
#include <filesystem>
#include <string>

#include "main_window_fixture.h"
#include "picture_limits.h"
#include "png_files.h"
#include "test_folder.h"

namespace {

class DropTest : public MainWindowTest {
  protected:
    duskline::test::TestFolder folder;
};

TEST_F(DropTest, FirstFileWithAPictureIsTaken) {
    Tpd_form_probe& w = window();
    duskline::test::put_text_on_clipboard("left alone");
    const std::string notes = folder.write("notes.png", "a shopping list\n");
    const std::string photo =
        folder.write("photo 1.png", duskline::test::one_colour_png(300, 200, {9, 8, 7}));
    duskline::test::drop_files(w.form, {notes, photo});
    duskline::test::let_messages_through();

    expect_dropped_photo_shown(w, modals);
}

TEST_F(DropTest, FilesThatGiveNoPictureSayWhyAndChangeNothing) {
    Tpd_form_probe& w = window();
    const std::string notes = folder.write("notes.png", "a shopping list\n");
    const std::string broken = folder.write("broken.jpg", "\xFF\xD8\xFF and then nothing");
    const std::string big =
        folder.write("big.png", duskline::test::one_colour_png(1000, 800, {1, 2, 3}));
    const std::string huge =
        folder.write("huge.png", duskline::test::png_stating_size(100'000, 100'000));
    const std::string overlong = folder.write("overlong.jpg", "\xFF\xD8\xFF");
    std::filesystem::resize_file(overlong, duskline::platform::max_picture_file_bytes + 1);
    const struct {
        std::vector<std::string> paths;
        int64_t allocations; // before memory runs out; -1: never
        std::string message;
    } cases[] = {
        {{notes}, -1, "error: the dropped file is not a picture (" + notes + ")"},
        {{broken, notes},
         -1,
         "error: the picture in the dropped file could not be read (" + broken +
             "); nor is the other dropped address a readable picture on this computer."},
        {{big}, 0, "error: not enough memory to paste this picture (1000 x 800 pixels)"},
        // A picture too large ends the drop, as on the clipboard: the files
        // after it are not looked at.
        {{huge, big},
         -1,
         "error: the picture in the dropped file (" + huge +
             ") is too large to paste (100000 x 100000 pixels); the largest is 268 megapixels, at "
             "most 100000 pixels on a side."},
        {{overlong},
         -1,
         "error: the dropped file is too large to hold a picture (" + overlong +
             "); pictures are read from files of up to 2176 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        expect_failed_load_changes_nothing(w, modals, c.allocations, c.message, [&] {
            duskline::test::drop_files(w.form, c.paths);
            duskline::test::let_messages_through();
        });
    }
}

TEST_F(DropTest, DropDuringARunIsRefused) {
    Tpd_form_probe& w = window();
    const std::string photo =
        folder.write("photo.png", duskline::test::one_colour_png(300, 200, {1, 2, 3}));
    bool dropped = false;
    duskline::test::at_next_message_pass([&] {
        dropped = w.run_busy();
        duskline::test::drop_files(w.form, {photo});
    });
    modals.then(ModalWatch::click("no  -  undo"));
    click_go();
    duskline::test::let_messages_through();

    EXPECT_TRUE(dropped);              // while the run went on
    ASSERT_EQ(modals.seen.size(), 1u); // the result dialog alone
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.image_height(), 825);
}

} // namespace
