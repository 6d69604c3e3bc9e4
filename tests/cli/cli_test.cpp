// duskline-cli as users run it: the real program on real files, its output
// compared byte for byte with what the window's open, GO and save give.
// scripts/windows-cli-test.sh runs the same tests on the Windows build,
// duskline-cli.exe under Wine (DUSKLINE_CLI_EXE and WINE name them): its
// results must be the Linux window's bytes too.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "darkening_run.h"
#include "embedded_colour_profile.h"
#include "forms/png_files.h"
#include "jpeg_encode.h"
#include "layout.h"
#include "orientation.h"
#include "picture_file.h"
#include "picture_limits.h"
#include "picture_save.h"
#include "run_settings.h"
#include "strengths.h"

namespace fs = std::filesystem;
using namespace duskline;
using namespace duskline::platform;

namespace {

// A file that cannot be opened reads as an empty vector, so a missing result compares unequal
// instead of throwing.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream creates or truncates the file and is flushed and closed at the end of the
// statement, before any run reads it.
void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Quotes one word for the POSIX shell that std::system starts: each single quote closes the
// quoting, is escaped, and reopens it, so "it's" becomes 'it'\''s' and spaces or non-ASCII bytes
// pass as one word.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command that runs the program under test, as its words.
std::vector<std::string> cli_words() {
    // Both variables must be set to test the Windows build; with only one of them the Linux
    // program named at build time by DUSKLINE_CLI runs.
    const char* exe = std::getenv("DUSKLINE_CLI_EXE");
    const char* wine = std::getenv("WINE");
    if (exe != nullptr && wine != nullptr)
        return {wine, exe};
    return {DUSKLINE_CLI};
}

bool testing_windows_build() {
    // Only the Wine form has two words, the launcher and the program.
    return cli_words().size() == 2;
}

// A path as the program under test writes it in its messages: Windows joins
// a folder and a name with a backslash.
std::string as_told(std::string path) {
    if (testing_windows_build())
        std::ranges::replace(path, '/', '\\');
    return path;
}

// stderr as lines end on Linux: Windows' C runtime writes CR LF to a file.
std::string without_carriage_returns(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct CliRun {
    int status;
    std::string errors; // stderr, which is a file here: no terminal
};

CliRun run_cli(const fs::path& folder, const std::vector<std::string>& arguments) {
    // Running from the folder makes the relative names in the arguments, and in the program's
    // messages, relative to it.
    std::string command = "cd " + quoted(folder.string()) + " &&";
    for (const std::string& word : cli_words())
        command += " " + quoted(word);
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    // The stderr file sits beside the folder, not in it, so names_in never sees it and a test's
    // expected listing stays exact.
    const fs::path errors = folder.parent_path() / (folder.filename().string() + ".stderr");
    // stdin from /dev/null keeps the program from waiting on input; stdout is discarded, so only
    // stderr is compared.
    command += " </dev/null >/dev/null 2>" + quoted(errors.string());
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> text = read_bytes(errors);
    fs::remove(errors);
    // A run ended by a signal has no exit status and is reported as -1, which no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            without_carriage_returns(std::string(text.begin(), text.end()))};
}

// The names in a folder, sorted, to see what a run wrote or left.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to compare with a
    // fixed list.
    std::ranges::sort(names);
    return names;
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent test processes and tests apart;
        // remove_all clears what an earlier crashed run left.
        folder_ = fs::temp_directory_path() /
                  ("duskline_cli_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// A photograph-like picture: every pixel its own, no two rows alike.
Picture noisy_picture(int32_t width, int32_t height) {
    Picture picture(width, height);
    // A fixed seed gives the same picture, and so the same expected bytes, on every run; state
    // wraps modulo 2^32.
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Bits 8 to 31 of the state fill the 24 colour bits, skipping the low bits, which
            // repeat with short periods.
            picture.set_pixel(x, y, (state >> 8) & 0xFFFFFF);
        }
    return picture;
}

// EXIF data holding one tag, the orientation.
std::vector<uint8_t> exif_with_orientation(uint8_t orientation) {
    return {'M', 'M', 0, 0x2A, 0, 0, 0,           8, 0, 1, 0x01, 0x12, 0,
            3,   0,   0, 0,    1, 0, orientation, 0, 0, 0, 0,    0,    0};
}

std::vector<uint8_t> display_p3_profile() {
    // Qt builds the Display P3 ICC profile, so the test needs no profile file.
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    return {icc.begin(), icc.end()};
}

// What the window gives: open the file, GO with these settings, the
// picture as it then stands.
Picture window_result(const fs::path& file, const RunSettings& settings) {
    Picture picture = read_picture_file(file.string());
    const int32_t h = picture.height();
    // Both guide lines are mapped to rows from the picture's own height, which for the turned JPEG
    // is the height after its orientation is applied.
    const int32_t start = position_to_row(settings.white, h, guide_slider_max);
    const int32_t finish = position_to_row(settings.black, h, guide_slider_max);
    // The last argument returns true for every value it is given.
    darken_from_white_line(
        picture, start, finish, darken_amount_from(settings.darken, darken_slider_max),
        colour_factor_from(settings.colour, colour_slider_max), [](int32_t) { return true; });
    return picture;
}

std::vector<std::string> setting_arguments(const RunSettings& s) {
    // Darken and colour are passed relative to their neutral positions; a positive offset gets a
    // '+', zero is "0", and a negative one already carries its '-'.
    const auto signed_text = [](int v) { return (v > 0 ? "+" : "") + std::to_string(v); };
    return {"--white",  std::to_string(s.white),
            "--black",  std::to_string(s.black),
            "--darken", signed_text(s.darken - neutral_darken_position),
            "--colour", signed_text(s.colour - neutral_colour_position)};
}

} // namespace

TEST_F(CliTest, OptionErrorsNameTheOptionAndWriteNothing) {
    write_bytes(folder_ / "a.png", encoded_for_saving(noisy_picture(8, 8), SavedFormat::png));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The white-line case relies on the default black line, 3700, which its message names.
    const Case cases[] = {
        {{"--white", "5001", "a.png"}, "--white takes a whole number from 0 to 5000, not '5001'"},
        {{"--black=-1", "a.png"}, "--black takes a whole number from 0 to 5000, not '-1'"},
        {{"--darken", "+21", "a.png"}, "--darken takes a whole number from -20 to +20, not '+21'"},
        {{"--colour", "1.5", "a.png"}, "--colour takes a whole number from -15 to +15, not '1.5'"},
        {{"--white", "12abc", "a.png"}, "--white takes a whole number from 0 to 5000, not '12abc'"},
        {{"--white", "99999999999", "a.png"},
         "--white takes a whole number from 0 to 5000, not '99999999999'"},
        {{"--quality", "0", "a.png"}, "--quality takes a whole number from 1 to 100, not '0'"},
        {{"-j", "0", "a.png"}, "-j takes a whole number from 1 to 256, not '0'"},
        {{"--format", "gif", "a.png"}, "--format takes png or jpeg, not 'gif'"},
        {{"--brighten", "a.png"}, "unknown option '--brighten'"},
        {{"a.png", "--white"}, "--white needs a value: a whole number from 0 to 5000"},
        {{"--darken", "+5"}, "no FILE or FOLDER named"},
        {{"--white", "4000", "a.png"},
         "the white line is below the black line (--white 4000, --black 3700)"},
        {{"--darken", "0", "--colour", "0", "a.png"},
         "--darken and --colour are both 0: the pictures would not change"},
    };
    // Each case must exit with status 2, print the message and the --help hint, and leave a.png
    // alone in the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = run_cli(folder_, c.arguments);
        // Status 2 is the usage error, distinct from the 1 that a failed file gives.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, "duskline-cli: " + c.message +
                                  "\nTry 'duskline-cli --help' for more information.\n");
        EXPECT_EQ(names_in(folder_), std::vector<std::string>{"a.png"});
    }
}

TEST_F(CliTest, HelpAndVersionAnswer) {
    EXPECT_EQ(run_cli(folder_, {"--help"}).status, 0);
    // --version answers even with a file named, and the program writes nothing then.
    EXPECT_EQ(run_cli(folder_, {"--version", "a.png"}).status, 0);
    EXPECT_TRUE(names_in(folder_).empty());
}

// The window's result saved as PNG, and as the JPEG its save writes, equal
// the program's byte for byte: a PNG (the decoder of our own), a PNG with
// transparency (the general decoders, flattened over white), a JPEG that
// streams row by row, and a JPEG with a colour profile turned by its
// orientation tag.
TEST_F(CliTest, ResultsEqualTheWindowsRun) {
    const Picture picture = noisy_picture(123, 77);
    write_bytes(folder_ / "plain.png", encoded_for_saving(picture, SavedFormat::png));
    // Varied alpha per pixel makes the flattening over white matter in every part of the picture.
    QImage translucent(61, 45, QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, (x * 37 + y * 11) % 256));
    translucent.save(QString::fromStdString((folder_ / "translucent.png").string()));
    write_bytes(folder_ / "streamed.jpg", encode_jpeg(picture, 90));
    Picture profiled = noisy_picture(123, 77);
    profiled.set_colour_profile(checked_icc_profile(display_p3_profile()));
    write_bytes(folder_ / "turned.jpg", encode_jpeg(profiled, 90, exif_with_orientation(6)));

    // Both the default settings and a non-default set are checked on each of the four inputs.
    const RunSettings settings[] = {RunSettings{}, RunSettings{300, 4800, 3, 29}};
    for (const RunSettings& s : settings) {
        for (const char* name : {"plain.png", "translucent.png", "streamed.jpg", "turned.jpg"}) {
            SCOPED_TRACE(std::string(name) + " at " + settings_command(s));
            const fs::path input = folder_ / name;
            const Picture window = window_result(input, s);
            std::vector<std::string> arguments = setting_arguments(s);
            arguments.insert(arguments.end(), {"--overwrite", "-o", "out", name});
            const fs::path stem = folder_ / "out" / (input.stem().string() + "-darkened");
            // A JPEG input is first run with the default format, which must give the window's JPEG
            // save; every input is then run again as PNG.
            if (input.extension() == ".jpg") {
                ASSERT_EQ(run_cli(folder_, arguments).status, 0);
                EXPECT_EQ(read_bytes(stem.string() + ".jpg"),
                          encoded_for_saving(window, SavedFormat::jpeg));
            }
            // The --format option goes first, ahead of the files, while the earlier arguments are
            // kept.
            arguments.insert(arguments.begin(), {"--format", "png"});
            ASSERT_EQ(run_cli(folder_, arguments).status, 0);
            const std::vector<uint8_t> png = read_bytes(stem.string() + ".png");
            EXPECT_EQ(png, encoded_for_saving(window, SavedFormat::png));
            if (std::string(name) == "turned.jpg") {
                // The case is what it claims: turned, profile and EXIF kept.
                EXPECT_EQ(window.width(), 77);
                ASSERT_NE(embedded_colour_profile(png.data(), png.size()), nullptr);
                EXPECT_EQ(*embedded_colour_profile(png.data(), png.size()), display_p3_profile());
                const ExifData exif = embedded_exif(png.data(), png.size());
                ASSERT_NE(exif, nullptr);
                // The kept EXIF says orientation 1, as the pixels are already turned.
                EXPECT_EQ(*exif, exif_with_orientation(1));
            }
        }
    }
}

TEST_F(CliTest, RefusesToReplaceAResultOrAnInput) {
    const std::vector<uint8_t> png = encoded_for_saving(noisy_picture(9, 7), SavedFormat::png);
    write_bytes(folder_ / "a.png", png);
    write_bytes(folder_ / "b.png", png);
    const std::vector<uint8_t> earlier = encoded_for_saving(noisy_picture(5, 4), SavedFormat::png);
    write_bytes(folder_ / "b-darkened.png", earlier);

    // One refused result does not stop the run: a's result is still written, and the status is 1.
    CliRun run = run_cli(folder_, {"a.png", "b.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("error: the result exists; --overwrite replaces it (b-darkened.png)"),
              std::string::npos);
    EXPECT_EQ(read_bytes(folder_ / "b-darkened.png"), earlier);
    EXPECT_TRUE(fs::exists(folder_ / "a-darkened.png"));

    // b's result is an input of the same run: never replaced, even with
    // --overwrite; b-darkened.png's own result is written.
    run = run_cli(folder_, {"--overwrite", "b.png", "b-darkened.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("error: the result would replace an input, which is never done "
                              "(b-darkened.png)"),
              std::string::npos);
    EXPECT_EQ(read_bytes(folder_ / "b-darkened.png"), earlier);
    EXPECT_TRUE(fs::exists(folder_ / "b-darkened-darkened.png"));
}

TEST_F(CliTest, ABadFileAmongGoodOnesFailsAloneAndTheFolderIsTaken) {
    const Picture picture = noisy_picture(40, 30);
    fs::create_directories(folder_ / "shoot" / "sub");
    write_bytes(folder_ / "shoot" / "one.jpg", encode_jpeg(picture, 90));
    write_bytes(folder_ / "shoot" / "two.png", encoded_for_saving(picture, SavedFormat::png));
    write_bytes(folder_ / "shoot" / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0});
    write_bytes(folder_ / "shoot" / "notes.png", {'h', 'e', 'l', 'l', 'o'});
    // A PNG that states a size larger than any picture allowed, so it is refused for its size, not
    // for its pixel data.
    write_bytes(folder_ / "shoot" / "huge.png", test::png_stating_size(100'000, 100'000));
    // A photograph's file with a tail beyond any picture's: sparse, it takes
    // no room on the disk, and it is refused before a byte is read.
    write_bytes(folder_ / "shoot" / "overlong.png", encoded_for_saving(picture, SavedFormat::png));
    // One byte over the limit, to test the boundary exactly.
    fs::resize_file(folder_ / "shoot" / "overlong.png", max_picture_file_bytes + 1);
    write_bytes(folder_ / "shoot" / "sub" / "deeper.png",
                encoded_for_saving(picture, SavedFormat::png));

    // Two jobs run the folder's files in parallel; missing.png must fail on its own without
    // stopping the folder.
    const CliRun run = run_cli(folder_, {"-j", "2", "-o", "out", "shoot", "missing.png"});
    EXPECT_EQ(run.status, 1);
    // Only the two good pictures give results, and sub/deeper.png gives none, so the folder's
    // subfolders are not entered.
    EXPECT_EQ(names_in(folder_ / "out"),
              (std::vector<std::string>{"one-darkened.jpg", "two-darkened.png"}));
    for (const std::string& message :
         {"error: the picture in the file could not be read (" + as_told("shoot/broken.jpg") + ")",
          "error: the file is not a picture (" + as_told("shoot/notes.png") + ")",
          "error: the picture in the file (" + as_told("shoot/huge.png") +
              ") is too large to open (100000 x 100000 pixels); the largest is 268 megapixels, at "
              "most 100000 pixels on a side",
          "error: the file is too large to hold a picture (" + as_told("shoot/overlong.png") +
              "); pictures are read from files of up to 2176 MiB",
          std::string("error: the file could not be opened (missing.png)")})
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
}

// A name beyond ASCII (UTF-8 here, wide on Windows) is read, written and
// told as it is.
TEST_F(CliTest, ProgressIsOneLineAFileWhenNotOnATerminal) {
    const std::vector<uint8_t> png = encoded_for_saving(noisy_picture(9, 7), SavedFormat::png);
    // The name mixes two-byte and three-byte UTF-8 characters and a space.
    const std::string other = "\u00e9t\u00e9 \u5915.png";
    const std::string other_result = "\u00e9t\u00e9 \u5915-darkened.png";
    write_bytes(folder_ / "a.png", png);
    // Built from a u8string so the bytes are taken as UTF-8 whatever the locale.
    write_bytes(folder_ / fs::path(std::u8string(other.begin(), other.end())), png);
    // With one job the files finish in the order given, so the progress lines come in a fixed
    // order, one per result, with a newline even though stderr is a file.
    EXPECT_EQ(run_cli(folder_, {"-j", "1", "-o", "out", "a.png", other}).errors,
              "1/2 " + as_told("out/a-darkened.png") + "\n2/2 " + as_told("out/" + other_result) +
                  "\n");
    EXPECT_EQ(read_bytes(folder_ / "out" /
                         fs::path(std::u8string(other_result.begin(), other_result.end()))),
              read_bytes(folder_ / "out" / "a-darkened.png"));
    const CliRun quiet =
        run_cli(folder_, {"--quiet", "--overwrite", "-o", "out", "a.png", "c.png"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.errors, "error: the file could not be opened (c.png)\n");
}

// Ctrl+C once the first result is written: the run stops, each result there
// is whole, and no temporary file is left.
TEST_F(CliTest, InterruptLeavesOnlyWholeResults) {
    // A large picture makes each file slow enough for the interrupt to land before all ten are
    // done.
    const std::vector<uint8_t> jpeg = encode_jpeg(noisy_picture(1600, 1200), 90);
    fs::create_directories(folder_ / "shoot");
    for (int i = 0; i < 10; ++i)
        write_bytes(folder_ / "shoot" / ("p" + std::to_string(i) + ".jpg"), jpeg);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const std::string out = (folder_ / "out").string();
    const std::string shoot = (folder_ / "shoot").string();
    // fork and execv instead of std::system, so the test has the child's pid to signal and reads
    // its stderr as it comes.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        close(errors[1]);
        std::vector<std::string> words = cli_words();
        words.insert(words.end(), {"-j", "1", "-o", out, shoot});
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // execv takes argv[0] as the path without a PATH search; if it fails, _exit leaves the
        // child without running the test process's exit handlers.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must close its copy of the write end, or the reads below would never see end of
    // file.
    close(errors[1]);
    std::string text;
    char c = 0;
    // Reads one byte at a time until the first full line, the first progress line, which tells
    // that the first result is written.
    while (text.find('\n') == std::string::npos && read(errors[0], &c, 1) == 1)
        text += c;
    kill(pid, SIGINT);
    // Drains stderr until the child exits and the pipe closes, so the "stopped" message is caught.
    while (read(errors[0], &c, 1) == 1)
        text += c;
    close(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    ASSERT_TRUE(WIFEXITED(status)) << text;
    // 130 is 128 plus the number of SIGINT, the usual status after an interrupt.
    EXPECT_EQ(WEXITSTATUS(status), 130) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    const std::vector<std::string> names = names_in(folder_ / "out");
    EXPECT_GE(names.size(), 1u);
    // Fewer than ten results show that the run really stopped early.
    EXPECT_LT(names.size(), 10u);
    for (const std::string& name : names) {
        // A name starting with a dot is taken as a temporary file left behind.
        EXPECT_NE(name[0], '.') << "a temporary file stayed: " << name;
        // Reading the full height of 1200 rows shows that each result left is whole.
        EXPECT_EQ(read_picture_file((folder_ / "out" / name).string()).height(), 1200) << name;
    }
}
