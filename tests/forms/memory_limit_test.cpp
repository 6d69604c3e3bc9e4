// Memory really running out: a real limit on the address space, in a child
// process, for the largest picture taken (16384 x 16384 pixels, 1 GiB) and
// for the memory that Qt, zlib and the threads take for themselves, which no
// hook of ours sees. Each step ends with its own message, leaves the pictures
// exactly as they were, and the window goes on working afterwards.
//
// Qt only: it limits a Linux process's address space and looks into Qt's
// clipboard data for the PNG the copy made.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <zlib.h>

#include "address_sanitizer.h"
#include "clipboard.h"
#include "main_window_fixture.h"
#include "picture_decode.h"
#include "picture_mime_data.h"
#include "pixel_storage.h"
#include "window_state.h"

using duskline::Picture;
using duskline::test::address_sanitizer;

namespace {

void offer(const char* mime_type, const QByteArray& bytes) {
    auto* offered = new QMimeData;
    offered->setData(mime_type, bytes);
    QGuiApplication::clipboard()->setMimeData(offered);
}

} // namespace

namespace {

constexpr size_t mib = size_t(1) << 20;

// The address space this process holds, in bytes.
size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// From now on the address space may grow by at most budget bytes; with no
// budget, it may grow again as far as the system lets it. Only the soft
// limit moves, so that it can be lifted again.
void limit_address_space(size_t budget = 0) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = budget == 0 ? limit.rlim_max : address_space_in_use() + budget;
    setrlimit(RLIMIT_AS, &limit);
}

QByteArray big_endian(uint32_t value) {
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return big_endian(uint32_t(data.size())) + body + big_endian(uint32_t(crc));
}

// A PNG of width x height pixels of one colour, RGB with 8 or 16 bits a
// channel. Each row is compressed on its own (a full flush), so the data is
// one compressed row over and over: the largest picture is a file of a few
// megabytes, made in milliseconds. Decoded, every pixel is red 0x30, green
// 0x50, blue 0x70 (8 bits).
QByteArray plain_png(uint32_t width, uint32_t height, int bits) {
    const size_t pixel_bytes = size_t(bits) / 8 * 3;
    std::vector<Bytef> row(1 + width * pixel_bytes, 0);
    row[0] = 1; // Sub filter: each pixel after the first repeats its left neighbour
    for (size_t i = 0; i < pixel_bytes; ++i)
        row[1 + i] = Bytef(0x30 + 0x20 * i);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<Bytef> block(deflateBound(&z, uLong(row.size())) + 64);
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);

    const uLong row_adler = adler32(1, row.data(), uInt(row.size()));
    uLong adler = 1;
    QByteArray stream("\x78\xda", 2);
    stream.reserve(qsizetype(block.size() * height + 16));
    for (uint32_t y = 0; y < height; ++y) {
        stream.append(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
        adler = adler32_combine(adler, row_adler, z_off_t(row.size()));
    }
    stream += QByteArray("\x03\x00", 2) + big_endian(uint32_t(adler)); // an empty last block
    const QByteArray header = big_endian(width) + big_endian(height) + QByteArray(1, char(bits)) +
                              QByteArray("\x02\x00\x00\x00", 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", stream) + png_chunk("IEND", QByteArray());
}

// A 24-bit BMP of width x height pixels that holds none of them (they decode
// as black). A negative height makes it top-down: its rows are stored from
// the top.
QByteArray bmp_header(int32_t width, int32_t height) {
    auto little_endian = [](uint32_t value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char(value >> (8 * i));
        return out;
    };
    return "BM" + little_endian(54, 4) + little_endian(0, 4) + little_endian(54, 4) +
           little_endian(40, 4) + little_endian(uint32_t(width), 4) +
           little_endian(uint32_t(height), 4) + little_endian(1, 2) + little_endian(24, 2) +
           QByteArray(24, '\0');
}

// One step taken with little memory left. The child process that takes it
// shows its messages on the standard error, for the parent to match with
// `shown`, and its own failures on the standard output.
struct Shortage {
    const char* name;
    std::function<void()> arrange; // with memory to spare
    size_t budget;                 // bytes the address space may grow by for act
    std::function<void()> act;
    const char* shown; // a regular expression
};

void check_step_short_of_memory(Tpd_form_probe& w, ModalWatch& modals, const Shortage& c) {
    c.arrange();
    const WindowState before = WindowState::of(w);
    modals.seen.clear();
    limit_address_space(c.budget);
    c.act();
    for (const SeenModal& seen : modals.seen)
        std::fprintf(stderr, "shown: %s\n", seen.text.c_str());
    EXPECT_EQ(modals.seen.size(), 1u);
    expect_unchanged(before, w);
    // A copy holds the very picture, or none. Its PNG, which other programs
    // ask for, may have found no memory; once memory is back, it is there.
    const auto* held = dynamic_cast<const duskline::platform::PictureMimeData*>(
        QGuiApplication::clipboard()->mimeData());
    if (held != nullptr) {
        EXPECT_TRUE(held->picture() == before.shown);
        std::fprintf(stderr, "the clipboard holds the picture, its PNG %s\n",
                     held->png().isEmpty() ? "not made" : "made");
    }
    limit_address_space();
    if (held != nullptr) {
        const QByteArray png = held->png();
        ASSERT_FALSE(png.isEmpty());
        EXPECT_TRUE(duskline::platform::decode_picture(png) == before.shown);
    }
    expect_window_works(w, modals);
}

// Ends the child process: status 0 when it saw no fault.
[[noreturn]] void take_step_short_of_memory(Tpd_form_probe& w, ModalWatch& modals,
                                            const Shortage& c) {
    check_step_short_of_memory(w, modals, c);
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// A picture of noise, which no PNG makes much smaller.
void put_noise_on_clipboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (state = state * 1664525u + 1013904223u) >> 8;
    }
    QGuiApplication::clipboard()->setImage(image);
}

} // namespace

TEST_F(MainWindowTest, TheLargestPictureAndACopyInASmallAddressSpace) {
    if (address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer's shadow memory fills any limit on the address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Tpd_form_probe& w = window();
    auto paste = [&w] { click(w.paste_button); };
    auto run = [&w] { click(w.go_button); };
    auto copy = [&w] { click(w.copy_button); };
    auto offer_largest = [] { offer("image/png", plain_png(16384, 16384, 8)); };
    // The clipboard then lets go of what it held, so the budget is all the
    // step has.
    auto paste_largest = [&] {
        offer_largest();
        paste();
        EXPECT_EQ(w.image_width(), 16384);
        EXPECT_EQ(w.image_height(), 16384);
        EXPECT_EQ(w.loaded_bitmap.pixel(16383, 16383), 0x705030u);
        QGuiApplication::clipboard()->setText("nothing to hold on to");
    };
    auto paste_noise = [&] {
        put_noise_on_clipboard(4000, 3000);
        paste();
        QGuiApplication::clipboard()->setText("nothing to hold on to");
        // The buffers prepared for a run would come while the budget is set.
        w.pixel_storage.release_kept();
    };
    const char* const paste_message =
        "shown: error: not enough memory to paste this picture \\(16384 x 16384 pixels\\)";
    const char* const copy_message =
        "shown: (error: unable to copy this image to the clipboard|The image has been copied"
        ".*the clipboard holds the picture, its PNG not made)";
    const char* const run_message =
        "shown: error: not enough memory to darken this picture \\(16384 x 16384 pixels\\)";

    const Shortage cases[] = {
        {"paste of the largest picture: no room for it", offer_largest, 256 * mib, paste,
         paste_message},
        {"paste of the largest top-down BMP, whose height Qt tells as negative: no room",
         [] { offer("image/bmp", bmp_header(16384, -16384)); }, 256 * mib, paste, paste_message},
        {"paste of the largest 16-bit picture: no room for Qt's 2 GiB decoding",
         [] { offer("image/png", plain_png(16384, 16384, 16)); }, 1280 * mib, paste, paste_message},
        {"run on the largest picture: no room for its own copy", paste_largest, 256 * mib, run,
         run_message},
        {"run on the largest picture: no room for the display's copy", paste_largest, 1280 * mib,
         run, run_message},
        // Whether the encoder's thread starts depends on the stacks that the
        // C library keeps from threads that have ended. If it cannot, the
        // copy fails as when another program holds the clipboard, which may
        // be left empty; if it can, the picture is copied and its PNG made
        // once there is memory for it.
        {"copy with no memory to speak of", paste_noise, 1 * mib, copy, copy_message},
        {"copy with no room for the PNG", paste_noise, 24 * mib, copy, copy_message},
    };
    for (const Shortage& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(take_step_short_of_memory(w, modals, c), ::testing::ExitedWithCode(0), c.shown);
    }
}
