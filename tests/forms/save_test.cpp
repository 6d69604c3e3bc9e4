// The picture saved to a file: PNG or JPEG by the name's extension, the
// colour profile kept, the old file replaced whole or left whole, and the
// reasons a save fails told. The file dialogs (Qt's own on the offscreen
// platform, the system's on Windows) are answered as a user would.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "jpeg_encode.h"
#include "main_window_fixture.h"
#include "orientation.h"
#include "orientation_tag.h"
#include "picture_file.h"
#include "picture_save.h"
#include "png/test_profile.h"
#include "png_files.h"
#include "test_folder.h"

using duskline::Picture;

namespace {

using duskline::test::file_bytes;

// Gives each test its own TestFolder, paths inside it, and a darkened picture carrying a colour
// profile.
class SaveTest : public MainWindowTest {
  protected:
    // Darkens the picture once and keeps it, with a colour profile.
    Picture darkened_with_profile() {
        Tpd_form_probe& w = window();
        modals.then(ModalWatch::click("yes"));
        click_go();
        // The profile is set after the run, and the display is then reassigned so that its picture
        // matches the one returned, profile included.
        w.working_bitmap.set_colour_profile(
            std::make_shared<const std::vector<uint8_t>>(duskline::test_icc_profile(300, 7)));
        w.display_image.assign(w.working_bitmap);
        return w.working_bitmap;
    }

    std::string path(const std::string& name) const { return folder.path(name); }

    duskline::test::TestFolder folder;
};

// As the program reads a file it opens.
Picture decoded(const std::string& path) {
    return duskline::platform::read_picture_file(path);
}

// The mean difference of the channels of all pixels.
double mean_difference(const Picture& a, const Picture& b) {
    // Sums the low three bytes of each pixel; a 2 x 1 pair with one channel off by 6 gives 6 / 6 =
    // 1. b must be at least as large as a.
    double sum = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(int(a.pixel(x, y) >> shift & 0xFF) -
                                int(b.pixel(x, y) >> shift & 0xFF));
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST_F(SaveTest, PngIsExactAndJpegCloseBothWithTheColourProfile) {
    Tpd_form_probe& w = window();
    const Picture picture = darkened_with_profile();
    const struct {
        std::string name;
        double tolerance; // the mean difference of a channel
    } cases[] = {{"dusk.png", 0}, {"dusk.JPG", 1.5}, {"dusk.jpeg", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modals.then(ModalWatch::choose_file(path(c.name)));
        w.save_buttonClick();
        const Picture saved = decoded(path(c.name));
        ASSERT_EQ(saved.width(), picture.width());
        ASSERT_EQ(saved.height(), picture.height());
        EXPECT_LE(mean_difference(saved, picture), c.tolerance);
        ASSERT_NE(saved.colour_profile(), nullptr);
        EXPECT_EQ(*saved.colour_profile(), *picture.colour_profile());
    }
    // No message, and nothing left beside the files.
    for (const SeenModal& seen : modals.seen)
        EXPECT_FALSE(seen.message_box) << seen.text;
    // Exactly the three saved files, so no temporary file remained.
    EXPECT_EQ(folder.count(), 3);
}

TEST_F(SaveTest, OverwritingKeepsTheOldFilesPermissionsAndAsksFirst) {
    Tpd_form_probe& w = window();
    // Text, not an image: an unchanged length later shows the file was not replaced.
    const std::string target = folder.write("old.png", "the old file");
#ifndef _WIN32
    // A mode other than the default, so that a replacement made as a new file would show.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
#endif

    // Declined, then accepted.
    modals.then(ModalWatch::choose_file(target));
    // Declining the overwrite question brings the file dialog back, which the next answer closes,
    // ending the save.
    modals.then(ModalWatch::click("&No"));
    modals.then(ModalWatch::close_window()); // the file dialog, back after "No"
    w.save_buttonClick();
    EXPECT_EQ(file_bytes(target).size(), std::string("the old file").size());

    modals.then(ModalWatch::choose_file(target));
    modals.then(ModalWatch::click("&Yes"));
    w.save_buttonClick();
    // The saved file holds what the display shows.
    EXPECT_TRUE(decoded(target) == w.display_image.picture());
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
#endif
}

// Two failed saves in turn: one into the file held or limited below, one with an extension no
// format takes.
TEST_F(SaveTest, FailuresSayWhyAndLeaveTheOldFileWhole) {
    Tpd_form_probe& w = window();
    const std::string kept = folder.write("kept.png", "the old file");

#ifdef _WIN32
    // Another program has the file open and shares it for reading only.
    const HANDLE held = CreateFileA(kept.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    modals.then(ModalWatch::choose_file(kept));
    modals.then(ModalWatch::click("&Yes"));
    w.save_buttonClick();
    CloseHandle(held);
    const std::string why = "you may not write that file, or another program has it open";
#else
    // Writing stops after 1000 bytes, as on a disk with no room left.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Past the file size limit the process gets SIGXFSZ, which would end it; ignored, the write
    // fails instead.
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    modals.then(ModalWatch::choose_file(kept));
    modals.then(ModalWatch::click("&Yes"));
    w.save_buttonClick();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    const std::string why = "the file would be larger than the disk allows";
#endif

    // The name does not exist yet, so no overwrite question is queued.
    modals.then(ModalWatch::choose_file(path("picture.gif")));
    w.save_buttonClick();

    // Only message boxes titled duskline; the file dialogs are left out.
    std::vector<std::string> texts;
    for (const SeenModal& seen : modals.seen)
        if (seen.message_box && seen.title == "duskline")
            texts.push_back(seen.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "error: the image could not be saved as kept.png: " + why,
                         "error: the image can be saved as PNG (.png) or JPEG (.jpg) only",
                     }));
    // The old length shows the failed saves left it whole.
    EXPECT_EQ(file_bytes(kept).size(), std::string("the old file").size());
    // No temporary file left beside it.
    EXPECT_EQ(folder.count(), 1);
}

// The naming rules alone, without a window: unknown or missing extensions give no format and a
// name ending in .png, a dot in a folder name is not an extension, and backslash paths split the
// same way.
TEST(SavedFile, FormatByExtensionAndTheNameBesideTheOriginal) {
    using duskline::platform::SavedFormat;
    const struct {
        const char* path;
        std::optional<SavedFormat> format;
        const char* darkened;
    } cases[] = {
        {"/photos/beach.jpg", SavedFormat::jpeg, "/photos/beach-darkened.jpg"},
        {"beach.JPEG", SavedFormat::jpeg, "beach-darkened.JPEG"},
        {"/a.b/scan.PNG", SavedFormat::png, "/a.b/scan-darkened.PNG"},
        {"/a.b/scan.tif", std::nullopt, "/a.b/scan-darkened.png"},
        {"/a.b/noextension", std::nullopt, "/a.b/noextension-darkened.png"},
        {"C:\\Photos\\x.jpe", SavedFormat::jpeg, "C:\\Photos\\x-darkened.jpe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(duskline::platform::saved_format_for(c.path), c.format);
        EXPECT_EQ(duskline::platform::darkened_file_name(c.path), c.darkened);
    }
}

TEST_F(SaveTest, APictureOpenedFromTheMenuIsOfferedBesideItsFile) {
    Tpd_form_probe& w = window();
    const std::string original =
        folder.write("harbour.png", duskline::test::one_colour_png(300, 200, {40, 90, 140}));

    // Opening through the menu records the file, so the save dialog offers the name beside it.
    modals.then(ModalWatch::choose_file(original));
    w.open_buttonClick();
    ASSERT_EQ(w.image_width(), 300);
    const std::string beside = path("harbour-darkened.png");
    modals.then(ModalWatch::choose_file(beside));
    w.save_buttonClick();

    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_EQ(modals.seen[0].title, "open image");
    EXPECT_EQ(modals.seen[1].title, "save image");
    // The save dialog's text is the name it proposed.
    EXPECT_EQ(modals.seen[1].text, beside);
    // Saved without a run, so the file holds the picture as loaded.
    EXPECT_TRUE(decoded(beside) == w.loaded_bitmap);
}

TEST_F(SaveTest, ExifDataIsKeptWithTheOrientationUpright) {
    Tpd_form_probe& w = window();
    Picture lying = Picture::uninitialised(40, 30);
    for (int32_t y = 0; y < lying.height(); ++y)
        std::fill_n(lying.mutable_row(y), lying.width(), 200u | 100u << 8 | 50u << 16);
    // Tag 6 stands for a quarter turn clockwise, so the 40 x 30 picture opens 30 wide.
    const std::vector<uint8_t> jpeg = duskline::with_orientation_tag(
        duskline::platform::encode_jpeg(lying, 95), 6); // a quarter clockwise
    const std::string phone = folder.write("phone.jpg", jpeg);
    const duskline::ExifData original = duskline::platform::jpeg_exif(jpeg.data(), jpeg.size());
    ASSERT_NE(original, nullptr);
    // The same Exif data with the orientation made upright, which must differ from the tagged
    // original.
    const std::vector<uint8_t> upright = duskline::platform::exif_upright(*original);
    ASSERT_NE(upright, *original);

    modals.then(ModalWatch::choose_file(phone));
    w.open_buttonClick();
    ASSERT_EQ(w.image_width(), 30); // turned as the tag says

    modals.then(ModalWatch::choose_file(path("saved.jpg")));
    w.save_buttonClick();
    const std::vector<uint8_t> saved_jpeg = file_bytes(path("saved.jpg"));
    const duskline::ExifData kept =
        duskline::platform::jpeg_exif(saved_jpeg.data(), saved_jpeg.size());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, upright);
    // Orientation 1 means upright, so a reader will not turn the saved picture a second time.
    EXPECT_EQ(duskline::platform::jpeg_orientation(saved_jpeg.data(), saved_jpeg.size()), 1);

    modals.then(ModalWatch::choose_file(path("saved.png")));
    w.save_buttonClick();
    const std::vector<uint8_t> png = file_bytes(path("saved.png"));
    const std::string chunk_type = "eXIf";
    const auto at = std::search(png.begin(), png.end(), chunk_type.begin(), chunk_type.end());
    ASSERT_NE(at, png.end());
    // The chunk's data follows its four type bytes; the comparison takes as many bytes as the
    // upright data holds.
    const std::vector<uint8_t> in_png(at + 4, at + 4 + std::ptrdiff_t(upright.size()));
    EXPECT_EQ(in_png, upright);

    // The PNG opened again carries it on to the next save.
    modals.then(ModalWatch::choose_file(path("saved.png")));
    w.open_buttonClick();
    // Still 30 wide: the upright tag carried in the PNG turns nothing again.
    ASSERT_EQ(w.image_width(), 30);
    modals.then(ModalWatch::choose_file(path("again.jpg")));
    w.save_buttonClick();
    const std::vector<uint8_t> again = file_bytes(path("again.jpg"));
    const duskline::ExifData carried = duskline::platform::jpeg_exif(again.data(), again.size());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(*carried, upright);
}

TEST_F(SaveTest, NothingIsSavedDuringARun) {
    Tpd_form_probe& w = window();
    // With progress shown the run passes messages, so the callback below gets its chance while the
    // run is busy.
    w.show_progress_checkbox.set_checked(true);
    bool asked = false;
    duskline::test::EveryMessagePass during_run([&] {
        if (w.run_busy() && !asked) {
            asked = true;
            // Asked once only; a save dialog opening here would show among the seen modals.
            w.save_buttonClick(); // no dialog may open
        }
    });
    modals.then(ModalWatch::click("yes"));
    click_go();
    during_run.stop();
    // Proves the callback ran during the run, so the check below means something.
    EXPECT_TRUE(asked);
    for (const SeenModal& seen : modals.seen)
        EXPECT_NE(seen.title, "save image");
}
