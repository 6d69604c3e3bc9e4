// Fuzz target: arbitrary bytes as the picture data that a paste takes from
// the clipboard, through the same code the paste runs (the size checks, the
// decoding, the conversion to the program's pixels).
//
// The last byte of the input picks the way in; the whole input, that byte
// included, is the data (decoders ignore what follows the end of a picture,
// so a seed that is a real file stays one):
//   - straight into decode_picture, the format told by the content;
//   - onto the clipboard under one of the image types the paste accepts,
//     then read_clipboard_picture, as a paste reads another program's data;
//   - decoded by Qt and offered as an image, the way in for a picture that
//     another Qt window of the same process put on the clipboard;
//   - through the toolkit-free readers of the Windows front end: the bitmap
//     reader (a BMP file, or else the data as CF_DIB) and the JPEG
//     orientation tag that copied files are turned by.
//
// Whatever the bytes, each way ends in a picture within the size limits or
// in a Failure or memory running out (PictureOutOfMemory, which paste reads as
// PictureOutOfMemory); anything else (another exception, a
// crash, a sanitizer's finding) is a finding.
//
// Data that states a picture of more than 4 megapixels, yet within the
// limits, is left out: under the sanitizers one such picture takes seconds
// (a few bytes of BMP or GIF header decode to 10000 x 20000 pixels), which
// would spend the fuzzer's minute on a handful of inputs, and the code it
// runs is that of a smaller picture, only longer. The largest picture is
// pasted by tests/gui/memory_test.cpp. Sizes beyond the limits, refused
// before decoding, are still offered.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "clipboard.h"
#include "dib_decode.h"
#include "failure.h"
#include "offscreen_platform.h"
#include "orientation.h"
#include "picture_decode.h"

using namespace duskline;
using namespace duskline::platform;

namespace {

// The image types the paste accepts: every one Qt reads.
std::vector<QString>& accepted_types() {
    static std::vector<QString> types;
    return types;
}

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "picture_fuzzer: %s\n", what);
    std::abort();
}

constexpr int64_t most_fuzzed_pixels = int64_t(1) << 22;

// The largest size a GIF may decode to: its decoded image takes the logical
// screen's size, or its frames' where the screen has none. Taken over the
// screen and every image descriptor that may start at a byte 0x2C: too large
// at times, which only leaves an input out.
int64_t most_gif_pixels(const QByteArray& bytes) {
    auto little_endian = [&bytes](qsizetype at) {
        return int64_t(uint8_t(bytes[at])) | int64_t(uint8_t(bytes[at + 1])) << 8;
    };
    int64_t width = little_endian(6), height = little_endian(8);
    for (qsizetype at = 10; at + 9 <= bytes.size(); ++at)
        if (bytes[at] == 0x2C) {
            width = std::max(width, little_endian(at + 1) + little_endian(at + 5));
            height = std::max(height, little_endian(at + 3) + little_endian(at + 7));
        }
    return width * height;
}

// Whether the data states a picture of more than 4 megapixels that the size
// checks do not refuse before decoding. Qt's reader tells the size before
// decoding for every format but GIF, for which it tells that of the first
// frame, or none.
bool states_a_large_picture(const QByteArray& bytes) {
    if (bytes.startsWith("GIF") && bytes.size() >= 10)
        return most_gif_pixels(bytes) > most_fuzzed_pixels;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    if (!size.isValid())
        return false;
    const int64_t pixels = int64_t(size.width()) * size.height();
    return size.width() <= max_picture_side && size.height() <= max_picture_side &&
           pixels <= max_picture_pixels && pixels > most_fuzzed_pixels;
}

void expect_within_limits(const Picture& picture) {
    if (picture.empty())
        finding("a picture was taken that has no pixels");
    if (picture.width() > max_picture_side || picture.height() > max_picture_side ||
        int64_t(picture.width()) * picture.height() > max_picture_pixels)
        finding("a picture beyond the size limits was taken");
}

Picture windows_bitmap(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = size_t(bytes.size());
    const int orientation = jpeg_orientation(data, size);
    if (orientation < 1 || orientation > 8)
        finding("an orientation tag outside 1 to 8 was read");
    std::optional<Picture> bitmap = decode_bmp_file(data, size);
    if (!bitmap)
        bitmap = decode_dib(data, size);
    if (!bitmap)
        throw Failure(unreadable_picture_message);
    return oriented(*bitmap, orientation);
}

// One way in; throws what the paste would meet.
Picture take(const QByteArray& bytes, uint8_t way) {
    const std::vector<QString>& types = accepted_types();
    const size_t ways = types.size() + 3;
    const size_t chosen = way % ways;
    if (chosen == 0)
        return decode_picture(bytes);
    if (chosen == ways - 1)
        return windows_bitmap(bytes);
    auto* offered = new QMimeData; // the clipboard owns it from here
    if (chosen == 1)
        offered->setImageData(QImage::fromData(bytes));
    else
        offered->setData(types[chosen - 2], bytes);
    QGuiApplication::clipboard()->setMimeData(offered);
    return read_clipboard_picture();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    test::use_offscreen_platform();
    // Qt reads its own options out of the command line: it gets none of the
    // fuzzer's.
    static int qt_argc = 1;
    static char* qt_argv[] = {(*argv)[0], nullptr};
    static QGuiApplication application(qt_argc, qt_argv);
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        accepted_types().push_back(QString::fromLatin1(type));
    if (QGuiApplication::clipboard() == nullptr || accepted_types().empty())
        finding("the offscreen platform offers no clipboard or no image formats");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (states_a_large_picture(bytes))
        return -1; // kept out of the corpus
    const uint8_t way = size > 0 ? data[size - 1] : 0;
    try {
        expect_within_limits(take(bytes, way));
    } catch (const PictureOutOfMemory&) {
    } catch (const PictureOutOfMemory&) {
    } catch (const Failure&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picture_fuzzer: %s\n", e.what());
        finding("an exception the paste does not expect");
    }
    return 0;
}
