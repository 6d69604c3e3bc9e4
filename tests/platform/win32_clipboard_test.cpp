// Windows' clipboard, on Wine's real one: formats that other programs put
// there, crafted here, pasted; copies offered by delayed rendering read back
// in this process, in another one, and after their owner has gone. The other
// processes are this program again, in one of the roles of main().
#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "clipboard.h"
#include "clipboard_access.h"
#include "clipboard_offer.h"
#include "dib_decode.h"
#include "failure.h"
#include "jpeg_decode.h"
#include "picture_limits.h"
#include "platform/orientation_tag.h"
#include "platform/test_pictures.h"
#include "png_decode.h"
#include "png_encode.h"

namespace duskline::platform {
namespace {

using Bytes = std::vector<uint8_t>;
using win32::jfif_clipboard_format;
using win32::png_clipboard_format;

// The exact text a failed copy must give; reading failures use unreadable_picture_message or start
// with too_large_start.
const char* const unwritable = "error: the picture could not be put on the clipboard";
// Only the start is fixed, because the message goes on with the stated size in brackets, such as "
// (200000 x 3 pixels)".
const std::string too_large_start = "error: the picture on the clipboard is too large to paste";

// Empties the clipboard and puts these formats on it, as another program would.
void offer(const std::vector<std::pair<UINT, Bytes>>& formats) {
    // Opened with no window, so after EmptyClipboard the data belongs to no window of this
    // process, as if another program had offered it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, bytes] : formats) {
        // Each format gets its own movable block; once SetClipboardData accepts it, the clipboard
        // holds the block and it is not freed here.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        EXPECT_NE(SetClipboardData(format, memory), nullptr);
    }
    CloseClipboard();
}

// A format's bytes as a reader gets them (a delayed one rendered first).
Bytes clipboard_bytes(UINT format) {
    // Empty when the clipboard cannot be opened or the format is absent, so decoders given these
    // bytes fail rather than the test crashing.
    Bytes bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    // For one of our own delayed formats, GetClipboardData is what makes the owner encode it, and
    // that encoding is what clipboard_encodings counts.
    if (HANDLE handle = GetClipboardData(format)) {
        const auto* data = static_cast<const uint8_t*>(GlobalLock(handle));
        bytes.assign(data, data + GlobalSize(handle));
        GlobalUnlock(handle);
    }
    CloseClipboard();
    return bytes;
}

// Returns the failure's text, or "no failure" when the read succeeds, so EXPECT_EQ prints both
// strings when a message differs.
std::string failure_of_reading() {
    try {
        read_clipboard_picture();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "no failure";
}

// encode_png asks for a buffer of at least the bound it passes, writes into it, and gives the real
// size; when it gives none, the result is empty.
Bytes png_of(const Picture& picture) {
    Bytes png;
    const std::optional<size_t> size = encode_png(picture, [&](size_t bound) {
        png.resize(bound);
        return png.data();
    });
    png.resize(size.value_or(0));
    return png;
}

// Any outcome other than decoded yields an empty Picture, which compares unequal to the patterned
// pictures.
Picture from_png(const Bytes& png) {
    Picture picture;
    return decode_png(png.data(), png.size(), picture) == PngDecoding::decoded ? picture
                                                                               : Picture();
}

// An empty Picture stands for a refused bitmap, so comparing with a or b fails.
Picture from_dib(const Bytes& dib) {
    return decode_dib(dib.data(), dib.size()).value_or(Picture());
}

// Reads the whole file as bytes; a missing file gives an empty vector.
Bytes file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Writes the low count bytes of value at at, lowest first; for example put_le(d, 14, 8, 2) stores
// 8 and 0 in bytes 14 and 15.
void put_le(Bytes& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Counts the zero bits below a mask's lowest set bit: 0xFF0000 gives 16 and 0xFF gives 0; a zero
// mask stops at once and gives 0.
int shift_of(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
        mask >>= 1, ++shift;
    return shift;
}

// How a crafted bitmap is laid out.
struct DibShape {
    // Only 24 and 32 are handled: anything else is not 24 and is packed as 32-bit pixels.
    int bits = 24; // 24 or 32
    bool top_down = false;
    uint32_t compression = BI_RGB;
    // 40 is BITMAPINFOHEADER; the masks are written inside a 124-byte header but after a 40-byte
    // one.
    uint32_t header_size = 40;                       // 124 for CF_DIBV5's header
    // Each mask places one channel: a channel value is shifted up to its mask's lowest set bit.
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0}; // red, green, blue, alpha (bit fields)
    uint8_t alpha = 0;                               // a 32-bit pixel's fourth byte
};

Bytes dib_of(const Picture& picture, const DibShape& shape) {
    const size_t width = size_t(picture.width()), height = size_t(picture.height());
    // Bit-field masks follow a 40-byte header as three extra words, so the pixels start at 52; in
    // a 124-byte header they are fields of the header itself.
    const bool masks_after = shape.compression == BI_BITFIELDS && shape.header_size == 40;
    const size_t pixels_at = shape.header_size + (masks_after ? 12 : 0);
    // Rows are padded to whole 4-byte words: picture a, 5 wide at 24 bits, has 15 bytes of pixels,
    // rounded up to 16; with 3 rows and a 40-byte header the bitmap is 88 bytes.
    const size_t stride = (width * size_t(shape.bits / 8) + 3) / 4 * 4;
    Bytes dib(pixels_at + stride * height, 0);
    put_le(dib, 0, shape.header_size, 4);
    put_le(dib, 4, uint32_t(width), 4);
    // A top-down bitmap states a negative height, stored as its two's complement, so 3 rows are
    // written as 0xFFFFFFFD.
    put_le(dib, 8, shape.top_down ? uint32_t(-int32_t(height)) : uint32_t(height), 4);
    put_le(dib, 12, 1, 2);
    put_le(dib, 14, uint32_t(shape.bits), 2);
    put_le(dib, 16, shape.compression, 4);
    put_le(dib, 20, uint32_t(stride * height), 4);
    // With a 40-byte header this writes the three masks after it; with 124 it writes all four
    // inside the header, while 40 + 4i stays below its size; plain 40-byte bitmaps get none.
    for (size_t i = 0; i < 4 && (masks_after ? i < 3 : 40 + 4 * i < shape.header_size); ++i)
        put_le(dib, 40 + 4 * i, shape.masks[i], 4);
    for (size_t y = 0; y < height; ++y) {
        // Bottom-up bitmaps store the picture's last row first, so picture row 0 goes to the last
        // stored row.
        const size_t stored = shape.top_down ? y : height - 1 - y;
        uint8_t* row = dib.data() + pixels_at + stride * stored;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t p = picture.pixel(int32_t(x), int32_t(y));
            // A picture pixel holds red in its low byte, green next and blue in the third.
            const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (shape.bits == 24) {
                // Stored order is blue, green, red, as in Windows bitmaps.
                row[3 * x] = uint8_t(b), row[3 * x + 1] = uint8_t(g), row[3 * x + 2] = uint8_t(r);
                continue;
            }
            // On Windows' little-endian memory this packs the bytes as blue, green, red, then the
            // fourth byte.
            uint32_t value = b | g << 8 | r << 16 | uint32_t(shape.alpha) << 24;
            // Bit fields let each channel go where its mask says; with the masks 0xFF, 0xFF00,
            // 0xFF0000, red lands lowest.
            if (shape.compression == BI_BITFIELDS)
                value =
                    r << shift_of(shape.masks[0]) | g << shift_of(shape.masks[1]) |
                    b << shift_of(shape.masks[2]) |
                    (shape.masks[3] != 0 ? uint32_t(shape.alpha) << shift_of(shape.masks[3]) : 0);
            std::memcpy(row + 4 * x, &value, 4);
        }
    }
    return dib;
}

// The paths as Explorer's copy puts them: a DROPFILES, then the wide paths,
// each ended by a zero, and one more zero.
Bytes drop_of(const std::vector<std::wstring>& paths) {
    // pFiles gives the offset of the first path, right after the header, and fWide marks the paths
    // as UTF-16.
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    Bytes drop(sizeof header);
    std::memcpy(drop.data(), &header, sizeof header);
    for (std::wstring path : paths) {
        path.push_back(L'\0');
        const auto* bytes = reinterpret_cast<const uint8_t*>(path.c_str());
        drop.insert(drop.end(), bytes, bytes + path.size() * sizeof(wchar_t));
    }
    // One more zero after the last path's own ends the list; an empty list needs two, so it still
    // ends in a double zero.
    drop.insert(drop.end(), (paths.empty() ? 2 : 1) * sizeof(wchar_t), 0);
    return drop;
}

// The sample photograph's JPEG, with an orientation tag when asked.
Bytes sample_jpeg(int orientation = 0) {
    // DUSKLINE_SAMPLE_JPEG is the path of the sample file; orientation 0 leaves its bytes
    // untouched.
    Bytes jpeg = file_bytes(DUSKLINE_SAMPLE_JPEG);
    return orientation == 0 ? jpeg : duskline::with_orientation_tag(std::move(jpeg), orientation);
}

// This program again, in a role of main(); null handles when it cannot start.
PROCESS_INFORMATION start_self(const std::wstring& role) {
    // The running executable's own path, quoted so that spaces in it survive, then the role's
    // arguments.
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) + L"\" " + role;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it is given the string's own buffer; on
    // failure process stays zero-filled, so hProcess is null.
    CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                   &process);
    return process;
}

// Runs this program again in a role, answering the messages sent to our
// windows meanwhile (a request for a format of our copy). Returns its exit
// status.
DWORD run_self(const std::wstring& role) {
    // 1000 and 1001 cannot be confused with the child's own statuses, 0 and 2.
    const PROCESS_INFORMATION process = start_self(role);
    if (process.hProcess == nullptr)
        return 1000;
    // The wait ends early whenever a message arrives; those messages are dispatched and the wait
    // resumes, until the child ends or 60 seconds pass with no message.
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 60'000, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // If the child is still running after the timeout, GetExitCodeProcess gives STILL_ACTIVE, so a
    // caller expecting 0 fails instead of waiting forever.
    DWORD status = 1001;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Different sizes, 5 x 3 and 4 x 6, so pasting the wrong one shows even in the dimensions, and
// every pixel within each is distinct.
const Picture a = patterned_picture(5, 3);
const Picture b = patterned_picture(4, 6);

// Designated initializers leave every other field at DibShape's defaults: 24 bits, bottom-up,
// BI_RGB, a 40-byte header.
TEST(Win32Paste, BitmapsOfEveryLayoutGiveTheirPixels) {
    struct Case {
        const char* name;
        UINT format;
        DibShape shape;
    };
    const Case cases[] = {
        {"24 bits, bottom-up", CF_DIB, {}},
        {"24 bits, top-down", CF_DIB, {.top_down = true}},
        {"32 bits, fourth byte ignored", CF_DIB, {.bits = 32, .alpha = 0}},
        {"32 bits, bit fields after the header, red low, top-down",
         CF_DIB,
         {32, true, BI_BITFIELDS, 40, {0xFF, 0xFF00, 0xFF0000, 0}}},
        {"DIBV5, bit fields with opaque alpha",
         CF_DIBV5,
         {32, false, BI_BITFIELDS, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 255}},
        {"DIBV5, 32 bits plain, top-down",
         CF_DIBV5,
         {.bits = 32, .top_down = true, .header_size = 124}},
        {"DIBV5, 24 bits", CF_DIBV5, {.header_size = 124}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offer({{c.format, dib_of(a, c.shape)}});
        EXPECT_TRUE(clipboard_has_picture());
        EXPECT_EQ(read_clipboard_picture(), a);
    }
}

// The alpha mask is set and every fourth byte is 0, so each pixel is fully transparent and must
// paste as white, 0xFFFFFF.
TEST(Win32Paste, TransparentBitmapPixelsComeOverWhite) {
    offer({{UINT(CF_DIBV5),
            dib_of(a, {32, false, BI_BITFIELDS, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0})}});
    const Picture pasted = read_clipboard_picture();
    ASSERT_EQ(pasted.width(), a.width());
    for (int32_t y = 0; y < pasted.height(); ++y)
        for (int32_t x = 0; x < pasted.width(); ++x)
            EXPECT_EQ(pasted.pixel(x, y), 0xFFFFFFu);
}

// Each case spoils its own copy of the 88-byte good bitmap; a missing row is exactly 16 bytes, one
// padded row of picture a.
TEST(Win32Paste, BrokenBitmapsAreRefusedWholeWithTheUsualMessage) {
    const Bytes good = dib_of(a, {});
    struct Case {
        const char* name;
        void (*spoil)(Bytes&);
        std::string message;
    };
    // Offset 12 is the plane count, 14 the bits per pixel, 32 the colour-table count; a height of
    // 0x80000000, read as signed, is a top-down height whose size, 2147483648, no 32-bit count can
    // hold.
    const Case cases[] = {
        {"no planes", [](Bytes& d) { put_le(d, 12, 0, 2); }, unreadable_picture_message},
        {"header larger than the data", [](Bytes& d) { put_le(d, 0, 5000, 4); },
         unreadable_picture_message},
        {"a row missing", [](Bytes& d) { d.resize(d.size() - 16); }, unreadable_picture_message},
        {"header cut short", [](Bytes& d) { d.resize(20); }, unreadable_picture_message},
        {"no width", [](Bytes& d) { put_le(d, 4, 0, 4); }, unreadable_picture_message},
        {"a colour table past the end", [](Bytes& d) { put_le(d, 32, 0x40000000, 4); },
         unreadable_picture_message},
        {"8 bits a pixel", [](Bytes& d) { put_le(d, 14, 8, 2); }, unreadable_picture_message},
        {"huge stated size", [](Bytes& d) { put_le(d, 4, 200000, 4); },
         too_large_start + " (200000 x 3 pixels)"},
        {"tallest height there is", [](Bytes& d) { put_le(d, 8, 0x80000000u, 4); },
         too_large_start + " (5 x 2147483648 pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes spoilt = good;
        c.spoil(spoilt);
        offer({{UINT(CF_DIB), spoilt}});
        EXPECT_EQ(failure_of_reading().substr(0, c.message.size()), c.message);
    }
}

// PNG wins even when offered after CF_DIB; a half-length PNG is skipped for the bitmap beneath it.
TEST(Win32Paste, PngComesFirstAndAFormatThatFailsGivesWayToTheNext) {
    offer({{UINT(CF_DIB), dib_of(b, {})}, {png_clipboard_format(), png_of(a)}});
    EXPECT_EQ(read_clipboard_picture(), a);

    Bytes broken = png_of(a);
    broken.resize(broken.size() / 2);
    offer({{png_clipboard_format(), broken}, {UINT(CF_DIB), dib_of(b, {})}});
    EXPECT_EQ(read_clipboard_picture(), b);

    // Too large in one format is too large in all: the JPEG is not tried.
    Bytes huge = dib_of(a, {});
    put_le(huge, 4, 200000, 4);
    offer({{UINT(CF_DIB), huge}, {jfif_clipboard_format(), sample_jpeg()}});
    // A JPEG that would decode is also on offer, yet the oversized bitmap's message comes back, so
    // size refusal ends the search.
    EXPECT_EQ(failure_of_reading().substr(0, too_large_start.size()), too_large_start);

    offer({{png_clipboard_format(), broken}});
    EXPECT_EQ(failure_of_reading(), unreadable_picture_message);
    // Text alone is not a picture: the wide string "hi" with its terminating zero.
    offer({{UINT(CF_UNICODETEXT), Bytes{'h', 0, 'i', 0, 0, 0}}});
    EXPECT_FALSE(clipboard_has_picture());
}

// Orientation 6 on the clipboard changes nothing: both reads give the same 1350 x 825 pixels.
TEST(Win32Paste, JfifIsDecodedByLibjpegAsStoredWhateverItsOrientationTag) {
    offer({{jfif_clipboard_format(), sample_jpeg()}});
    const Picture plain = read_clipboard_picture();
    ASSERT_EQ(plain.width(), 1350);
    ASSERT_EQ(plain.height(), 825);
    // The Linux program's pixels (jpeg_same_everywhere_test), not WIC's.
    const Bytes jpeg = sample_jpeg();
    EXPECT_EQ(plain, duskline::platform::decode_jpeg(jpeg.data(), jpeg.size()));
    offer({{jfif_clipboard_format(), sample_jpeg(6)}});
    EXPECT_EQ(read_clipboard_picture(), plain);
}

// Each test gets a fresh folder under the temporary directory named with the process id, so runs
// at the same time do not share files.
class Win32CopiedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"duskline clipboard test " +
              std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(dir.c_str(), nullptr);
    }
    // Files are deleted first because RemoveDirectoryW removes only an empty folder.
    void TearDown() override {
        for (const std::wstring& path : written)
            DeleteFileW(path.c_str());
        RemoveDirectoryW(dir.c_str());
    }
    // Every written path is remembered for TearDown; the path goes through std::filesystem so
    // names such as "été" reach the file system as wide characters.
    std::wstring write(const std::wstring& name, const Bytes& bytes) {
        const std::wstring path = dir + L"\\" + name;
        std::ofstream(std::filesystem::path(path), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        written.push_back(path);
        return path;
    }
    // Messages are UTF-8, so expected texts hold paths converted the same way; the char8_t text is
    // copied byte for byte into a std::string.
    static std::string utf8(const std::wstring& path) {
        const std::u8string text = std::filesystem::path(path).u8string();
        return std::string(text.begin(), text.end());
    }

    std::wstring dir;
    std::vector<std::wstring> written;
};

// A missing file and a text file come first and are passed over; the third path, with accented
// letters, is the one read.
TEST_F(Win32CopiedFiles, FirstReadablePictureAmongThePathsIsTaken) {
    const std::wstring missing = dir + L"\\missing.png";
    const std::wstring notes = write(L"notes.txt", {'a', ' ', 'l', 'i', 's', 't', '\n'});
    const std::wstring photo = write(L"photo \u00e9t\u00e9.png", png_of(a));
    offer({{UINT(CF_HDROP), drop_of({missing, notes, photo})}});
    EXPECT_TRUE(clipboard_has_picture());
    EXPECT_EQ(read_clipboard_picture(), a);

    // A picture on the clipboard wins over copied files.
    offer({{UINT(CF_HDROP), drop_of({photo})}, {UINT(CF_DIB), dib_of(b, {})}});
    EXPECT_EQ(read_clipboard_picture(), b);
}

// Files are turned by orientation 6, unlike the JFIF format above, so the turned picture swaps the
// stored width and height.
TEST_F(Win32CopiedFiles, JpegFilesAreTurnedByTheirOrientationTag) {
    offer({{jfif_clipboard_format(), sample_jpeg()}});
    const Picture stored = read_clipboard_picture();
    offer({{UINT(CF_HDROP), drop_of({write(L"turned.jpg", sample_jpeg(6))})}});
    const Picture turned = read_clipboard_picture();
    // A quarter clockwise: the stored bottom-left corner shows at the top left.
    ASSERT_EQ(turned.width(), stored.height());
    ASSERT_EQ(turned.height(), stored.width());
    // Turned pixel (x, y) is stored pixel (y, 824 - x): turned (0, 0) shows stored (0, 824), the
    // bottom-left corner; x stays below the turned width 825 and y below 1350.
    for (int32_t x : {0, 100, 824})
        for (int32_t y : {0, 700, 1349})
            EXPECT_EQ(turned.pixel(x, y), stored.pixel(y, stored.height() - 1 - x));
}

TEST_F(Win32CopiedFiles, PathsWithoutAPictureSayWhy) {
    const std::wstring notes = write(L"notes.txt", {'a', '\n'});
    Bytes cut = png_of(a);
    cut.resize(cut.size() - 20);
    const std::wstring broken = write(L"broken.png", cut);
    const std::wstring missing = dir + L"\\missing.png";
    const std::wstring share = L"\\\\server\\share\\photo.png";
    struct Case {
        std::vector<std::wstring> paths;
        std::string message;
    };
    // One case per way a list fails; the fourth names the missing file and then sums up the other
    // address, the folder itself, in a clause.
    const Case cases[] = {
        {{notes}, "error: the copied file is not a picture (" + utf8(notes) + ")"},
        {{broken},
         "error: the picture in the copied file could not be read (" + utf8(broken) + ")"},
        {{share},
         "error: the copied address is not a file on this computer (\\\\server\\share\\photo.png); "
         "pictures elsewhere are not fetched"},
        {{missing, dir},
         "error: the copied file could not be opened (" + utf8(missing) +
             "); nor is the other copied address a readable picture on this computer"},
        {{}, "error: the copied addresses name no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        offer({{UINT(CF_HDROP), drop_of(c.paths)}});
        EXPECT_EQ(failure_of_reading(), c.message);
    }
}

// Copying encodes nothing; three reads by format encode PNG and CF_DIB once each, so the count
// rises by exactly 2.
TEST(Win32Copy, FormatsAreEncodedOnlyWhenAskedAndOnce) {
    Picture shown = a;
    const int before = win32::clipboard_encodings();
    write_clipboard_picture(shown);
    shown.set_pixel(0, 0, 0x123456); // a later run: the copy is a snapshot
    EXPECT_EQ(win32::clipboard_encodings(), before);
    EXPECT_TRUE(IsClipboardFormatAvailable(png_clipboard_format()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    // Our own copy comes back from the picture held in this process, without any encoding.
    EXPECT_EQ(read_clipboard_picture(), a); // our own copy, taken back as it is
    EXPECT_EQ(win32::clipboard_encodings(), before);

    EXPECT_EQ(from_dib(clipboard_bytes(CF_DIB)), a);
    EXPECT_EQ(from_png(clipboard_bytes(png_clipboard_format())), a);
    EXPECT_EQ(from_dib(clipboard_bytes(CF_DIB)), a);
    EXPECT_EQ(win32::clipboard_encodings(), before + 2);
}

// The child's read asks this process to render both formats, so the run must pump messages; 4 and
// 6 make it expect picture b.
TEST(Win32Copy, AnotherProgramReadsBothFormats) {
    write_clipboard_picture(b);
    EXPECT_EQ(run_self(L"--read-copy 4 6"), 0u);
}

// After leaving, no window owns the clipboard, yet both formats still read back as a.
TEST(Win32Copy, TheCopyOutlivesItsOwner) {
    write_clipboard_picture(a);
    win32::leave_clipboard(); // as the program's end does
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(from_png(clipboard_bytes(png_clipboard_format())), a);
    EXPECT_EQ(from_dib(clipboard_bytes(CF_DIB)), a);

    // And a program that copies and ends leaves both formats behind.
    ASSERT_EQ(run_self(L"--copy-and-end 4 6"), 0u);
    EXPECT_EQ(from_png(clipboard_bytes(png_clipboard_format())), b);
    EXPECT_EQ(from_dib(clipboard_bytes(CF_DIB)), b);
}

// Another program's offer takes the clipboard over, and reading gives its picture, not our own
// copy.
TEST(Win32Copy, ACopyReplacedByAnotherProgramsIsLetGo) {
    write_clipboard_picture(a);
    offer({{png_clipboard_format(), png_of(b)}});
    EXPECT_FALSE(win32::own_clipboard_picture());
    EXPECT_EQ(read_clipboard_picture(), b);
}

// The event carries the process id so that concurrent runs do not share it; the child sets it only
// once it holds the clipboard.
TEST(Win32Copy, AClipboardHeldOpenElsewhereFailsWithAMessageAndKeepsWhatItHeld) {
    offer({{png_clipboard_format(), png_of(b)}});
    const std::wstring event_name =
        L"duskline-clipboard-held-" + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    const PROCESS_INFORMATION process = start_self(L"--hold " + event_name);
    ASSERT_NE(process.hProcess, nullptr);
    ASSERT_EQ(WaitForSingleObject(held, 30'000), WAIT_OBJECT_0);
    std::string copy_failure = "no failure";
    try {
        write_clipboard_picture(a);
    } catch (const Failure& failure) {
        copy_failure = failure.what();
    }
    // While the child holds the clipboard, copying fails with the unwritable text and reading with
    // the unreadable one.
    EXPECT_EQ(copy_failure, unwritable);
    EXPECT_EQ(failure_of_reading(), unreadable_picture_message);
    WaitForSingleObject(process.hProcess, 30'000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(held);
    // Once the child has ended and released the clipboard, picture b offered before is still
    // there.
    EXPECT_EQ(read_clipboard_picture(), b);
}

} // namespace
} // namespace duskline::platform

// Roles of the other process: "--read-copy W H" reads "PNG" and CF_DIB and
// ends with 0 when both hold the patterned picture of that size;
// "--copy-and-end W H" copies that picture and ends as a program does;
// "--hold EVENT" holds the clipboard open for a second and a half, setting
// the event once it has it.
int main(int argc, char** argv) {
    using namespace duskline::platform;
    // Any other role, or a wrong argument count, runs the tests.
    const std::string role = argc >= 2 ? argv[1] : "";
    if (role == "--read-copy" && argc == 4) {
        const duskline::Picture expected =
            patterned_picture(std::stoi(argv[2]), std::stoi(argv[3]));
        const bool same = from_png(clipboard_bytes(png_clipboard_format())) == expected &&
                          from_dib(clipboard_bytes(CF_DIB)) == expected;
        // 2 means the clipboard held something else; run_self keeps 1000 and 1001 for its own
        // failures.
        return same ? 0 : 2;
    }
    if (role == "--copy-and-end" && argc == 4) {
        write_clipboard_picture(patterned_picture(std::stoi(argv[2]), std::stoi(argv[3])));
        return 0;
    }
    if (role == "--hold" && argc == 3) {
        // With a window: Wine lets a second opener without one share it.
        const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            nullptr, nullptr);
        if (!OpenClipboard(window))
            return 2;
        // EVENT_MODIFY_STATE is the access SetEvent needs.
        HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        SetEvent(held);
        // The hold lasts 1.5 seconds, time for the parent to try copying and reading while the
        // clipboard is still held.
        Sleep(1500);
        CloseClipboard();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
