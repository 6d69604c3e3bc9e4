// A picture file named when the program starts ("Open with", the command
// line) is taken as a paste takes one, after the window is shown.
#include <algorithm>
#include <filesystem>
#include <string>

#include "jpeg_encode.h"
#include "main_window_fixture.h"
#include "orientation_tag.h"
#include "picture_limits.h"
#include "png_files.h"
#include "test_folder.h"

using duskline::Picture;

namespace {

class OpenFileTest : public MainWindowTest {
  protected:
    std::string write_png(const std::string& name, uint32_t width, uint32_t height) {
        return folder.write(name, duskline::test::one_colour_png(width, height, {9, 8, 7}));
    }

    duskline::test::TestFolder folder;
};

TEST_F(OpenFileTest, PictureFileIsShownFittedAsAfterAPaste) {
    Tpd_form_probe& w = window();
    // A name that reads like an option is still a file (it came after "--").
    form()->open_picture_file(write_png("-small photo.png", 300, 200));

    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(w.image_width(), 300);
    EXPECT_EQ(w.image_height(), 200);
    EXPECT_EQ(w.display_image.bounds(), (Rect{67, 15, 825, 550}));
    EXPECT_EQ(w.size_label.text(), "300 x 200   275%");
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(w.working_bitmap));
    EXPECT_TRUE(w.display_image.picture() == w.working_bitmap);
    EXPECT_EQ(w.loaded_bitmap.pixel(5, 5), 9u | 8u << 8 | 7u << 16);
}

// A portrait photograph's camera stores it lying on its side with the tag
// that turns it upright (6: a quarter turn clockwise).
TEST_F(OpenFileTest, OrientationTagTurnsThePicture) {
    Tpd_form_probe& w = window();
    Picture lying = Picture::uninitialised(400, 300);
    for (int32_t y = 0; y < lying.height(); ++y)
        std::fill_n(lying.mutable_row(y), lying.width(), 200u | 40u << 8 | 40u << 16);
    const std::vector<uint8_t> jpeg = duskline::platform::encode_jpeg(lying, 95);
    form()->open_picture_file(
        folder.write("portrait.jpg", duskline::with_orientation_tag(jpeg, 6)));

    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(w.image_width(), 300);
    EXPECT_EQ(w.image_height(), 400);
}

TEST_F(OpenFileTest, FileThatGivesNoPictureLeavesTheSample) {
    Tpd_form_probe& w = window();
    const std::string missing = folder.path("gone.png");
    const std::string text = folder.write("notes.png", "a shopping list\n");
    const std::string broken = folder.write("broken.png", "\x89PNG\r\n\x1a\n and then nothing");
    const std::string big = write_png("big.png", 1000, 800);
    const std::string huge =
        folder.write("huge.png", duskline::test::png_stating_size(100'000, 100'000));
    // A photograph's file with a tail beyond any picture's: sparse, it takes
    // no room on the disk, and it is refused before a byte is read.
    const std::string overlong = write_png("overlong.png", 300, 200);
    std::filesystem::resize_file(overlong, duskline::platform::max_picture_file_bytes + 1);
    const struct {
        std::string path;
        int64_t allocations; // before memory runs out; -1: never
        std::string message;
    } cases[] = {
        {missing, -1, "error: the file could not be opened (" + missing + ")"},
        {text, -1, "error: the file is not a picture (" + text + ")"},
        {broken, -1, "error: the picture in the file could not be read (" + broken + ")"},
        {big, 0, "error: not enough memory to open this picture (1000 x 800 pixels)"},
        {huge, -1,
         "error: the picture in the file (" + huge +
             ") is too large to open (100000 x 100000 pixels); the largest is 268 megapixels, at "
             "most 100000 pixels on a side."},
        {overlong, -1,
         "error: the file is too large to hold a picture (" + overlong +
             "); pictures are read from files of up to 2176 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        expect_failed_load_changes_nothing(w, modals, c.allocations, c.message,
                                           [&] { form()->open_picture_file(c.path); });
    }
}

} // namespace
