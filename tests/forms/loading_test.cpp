// A picture file is read and decoded on a thread of its own: meanwhile the
// window goes on handling its events, and refuses what would read or replace
// the picture, as during a run; the picture then arrives as it always did.
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "main_window_fixture.h"
#include "picture_file.h"
#include "png_files.h"
#include "test_folder.h"

using duskline::Picture;
using duskline::test::at_next_message_pass;

namespace {

class LoadingTest : public MainWindowTest {
  protected:
    // A 300 x 200 photograph of one colour (9, 8, 7).
    std::string write_photo(const std::string& name) {
        return folder.write(name, duskline::test::one_colour_png(300, 200, {9, 8, 7}));
    }

    // Tries from within the load each command that may not run during one
    // (a paste would take the clipboard's 50 x 40 picture, GO would ask
    // "good result?", copy would say so): whether the load was under way,
    // and each did nothing.
    bool commands_refused_during_the_load() {
        Tpd_form_probe& w = window();
        const Picture before = w.loaded_bitmap;
        const bool loading = w.run_busy() && w.image_width() != 300;
        w.paste_button.click_from_program();
        w.go_buttonClick();
        w.restore_button.click_from_program();
        w.copy_button.click_from_program();
        return loading && w.run_busy() && w.loaded_bitmap == before && w.working_bitmap == before &&
               modals.seen.empty();
    }

    void expect_photo_shown() {
        Tpd_form_probe& w = window();
        EXPECT_TRUE(modals.seen.empty()); // no result dialog, no message of a copy
        EXPECT_FALSE(w.run_busy());
        EXPECT_EQ(w.image_width(), 300);
        EXPECT_EQ(w.image_height(), 200);
        EXPECT_EQ(w.size_label.text(), "300 x 200   275%");
        EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
        EXPECT_EQ(w.loaded_bitmap.pixel(5, 5), 9u | 8u << 8 | 7u << 16);
    }

    duskline::test::TestFolder folder;
};

// The reader a drop hands the window is held until an event the window
// handles lets it go: were it read on the user-interface thread, nothing
// would let it go (it gives up after a while, and the test fails).
TEST_F(LoadingTest, WindowAnswersWhileThePictureIsReadAndRefusesWhatWouldReplaceIt) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(50, 40);
    const std::string photo = write_photo("photo.png");
    std::promise<void> release;
    std::future<void> released = release.get_future();
    bool refused_while_loading = false;
    at_next_message_pass([&] {
        refused_while_loading = commands_refused_during_the_load();
        release.set_value();
    });
    bool let_go = false;
    w.FormDrop([&] {
        let_go = released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return duskline::platform::read_picture_file(photo);
    });

    EXPECT_TRUE(let_go) << "the window handled no event while the picture was read";
    EXPECT_TRUE(refused_while_loading);
    expect_photo_shown();
}

// The file named at start goes the same way: a photograph with a long tail
// (sparse, it takes no room on the disk) that the decoder reads past.
TEST_F(LoadingTest, FileNamedAtStartLoadsWhileTheWindowAnswers) {
    put_picture_on_clipboard(50, 40);
    const std::string photo = write_photo("long photo.png");
    std::filesystem::resize_file(photo, std::uintmax_t(64) << 20);
    bool refused_while_loading = false;
    at_next_message_pass([&] { refused_while_loading = commands_refused_during_the_load(); });
    form()->open_picture_file(photo);

    EXPECT_TRUE(refused_while_loading);
    expect_photo_shown();
}

// Closed while the picture is read: the picture read is dropped, nothing is
// said, and the window is left as it was.
TEST_F(LoadingTest, ClosingTheWindowDuringALoadDropsThePicture) {
    Tpd_form_probe& w = window();
    const Picture before = w.loaded_bitmap;
    const std::string photo = write_photo("photo.png");
    std::promise<void> release;
    std::future<void> released = release.get_future();
    at_next_message_pass([&] {
        w.form.close();
        release.set_value();
    });
    w.FormDrop([&] {
        released.wait_for(std::chrono::seconds(20));
        return duskline::platform::read_picture_file(photo);
    });

    EXPECT_TRUE(modals.seen.empty());
    EXPECT_FALSE(w.run_busy());
    EXPECT_TRUE(w.loaded_bitmap == before);
    EXPECT_TRUE(w.working_bitmap == before);
}

} // namespace
