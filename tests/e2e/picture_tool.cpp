// The other side of the end-to-end tests: makes the pictures that go onto
// the clipboard, checks the pictures that come back against the transform,
// and is the Qt program that offers and reads pictures on the X clipboard.
//
//   picture_tool make <out.png> <width> <height> [display-p3 | noisy]
//   picture_tool oriented <out.jpg> <expected.png> <width> <height>
//   picture_tool check <in.png> <out.png>
//   picture_tool same-profile <in.png> <out.png>
//   picture_tool same-pixels <a> <b>
//   picture_tool offer <picture>
//   picture_tool read <out.png>
//   picture_tool photo <photograph> <width> <height> <out.png> <out.jpg>
//   picture_tool bmp <picture> <out.bmp>
// make tags the picture with the Display P3 colour profile when asked, or
// makes its low bits random, as a camera's noise does, so that it compresses
// no better than a photograph.
// oriented writes a JPEG whose orientation tag says "turned 90 degrees
// clockwise", and the picture a viewer shows for it: its stored pixels
// turned by index arithmetic of our own, not by the decoder's.
// same-profile checks that both files carry the same ICC profile;
// same-pixels that both pictures (in any format Qt reads) are the same.
// offer puts the picture on the clipboard as a Qt program does and serves
// it until another program takes the clipboard over (a minute at most);
// read saves the clipboard's picture as a Qt program reads it (both on X).
// photo makes a photograph of any size for the benchmarks: the given one
// scaled smoothly, with the sensor noise of a real camera's picture, so that
// it compresses as a camera's photograph does (PNG at zlib's fastest level,
// JPEG at quality 95).
// bmp writes the picture as a 24-bit BMP file, for a Windows program to
// offer as CF_DIB.
// check expects the lines and strengths the program starts with: the white
// line at 2255 / 5000 of the height, the black one at 3700 / 5000, darken 30
// of 40 and colour 20 of 30, one run answered "yes  -  copy image".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include <QClipboard>
#include <QColorSpace>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include "clipboard.h"
#include "darkening.h"
#include "embedded_colour_profile.h"
#include "layout.h"
#include "picture_decode.h"
#include "platform/exif_jpeg.h"
#include "strengths.h"

using duskline::Picture;

namespace {

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
    return image;
}

int make(const char* path, int width, int height, std::string_view option) {
    QImage image = pattern(width, height);
    if (option == "display-p3")
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    if (option == "noisy") {
        std::mt19937 random(1);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] ^= random() & 0x1F1F1F;
        }
    }
    // zlib's fastest level for the noisy one: its size is no matter, the time is.
    return image.save(path, "PNG", option == "noisy" ? 85 : -1) ? 0 : 1;
}

int oriented(const char* jpeg_path, const char* expected_path, int width, int height) {
    const QByteArray jpeg = duskline::jpeg_with_orientation(pattern(width, height), 6);
    QFile file(jpeg_path);
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return 1;
    const QImage stored = QImage::fromData(jpeg).convertToFormat(QImage::Format_RGB32);
    if (stored.size() != QSize(width, height))
        return 1;
    // Turned 90 degrees clockwise: the stored pixel (x, y) is shown at
    // (height - 1 - y, x).
    QImage shown(height, width, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shown.setPixel(height - 1 - y, x, stored.pixel(x, y));
    return shown.save(expected_path, "PNG") ? 0 : 1;
}

duskline::ColourProfile profile_of(const char* path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return duskline::embedded_colour_profile(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                             size_t(bytes.size()));
}

int same_profile(const char* in_path, const char* out_path) {
    const duskline::ColourProfile in = profile_of(in_path), out = profile_of(out_path);
    if (in == nullptr || out == nullptr || *in != *out) {
        std::fprintf(stderr, "profiles differ: %zu bytes in, %zu bytes out\n",
                     in != nullptr ? in->size() : 0, out != nullptr ? out->size() : 0);
        return 1;
    }
    // And Qt, reading the file as a receiving program does, sees that profile.
    if (QImage(out_path).colorSpace() != QImage(in_path).colorSpace())
        return 1;
    std::printf("the same %zu-byte colour profile came back\n", out->size());
    return 0;
}

int same_pixels(const char* a_path, const char* b_path) {
    const QImage a = QImage(a_path).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(b_path).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || a != b) {
        std::fprintf(stderr, "the pictures differ (%d x %d, %d x %d)\n", a.width(), a.height(),
                     b.width(), b.height());
        return 1;
    }
    return 0;
}

int offer(const char* path) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image(path);
    if (image.isNull())
        return 1;
    QObject::connect(clipboard, &QClipboard::changed, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QGuiApplication::quit();
    });
    clipboard->setImage(image);
    QTimer::singleShot(60'000, &QGuiApplication::quit);
    return QGuiApplication::exec();
}

int read(const char* path) {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        std::fprintf(stderr, "no picture on the clipboard\n");
        return 1;
    }
    return image.save(path, "PNG") ? 0 : 1;
}

int photo(const char* source, int width, int height, const char* png_path, const char* jpeg_path) {
    QImage image = QImage(source)
                       .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 1;
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 4);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const long channel = long((row[x] >> shift) & 0xFF) + std::lround(noise(random));
                pixel |= uint32_t(std::clamp(channel, 0L, 255L)) << shift;
            }
            row[x] = pixel;
        }
    }
    return image.save(png_path, "PNG", 1) && image.save(jpeg_path, "JPEG", 95) ? 0 : 1;
}

int check(const char* in_path, const char* out_path) {
    const Picture in = duskline::platform::picture_from_image(QImage(in_path));
    const Picture out = duskline::platform::picture_from_image(QImage(out_path));
    if (in.empty() || out.width() != in.width() || out.height() != in.height()) {
        std::fprintf(stderr, "sizes differ: %d x %d in, %d x %d out\n", in.width(), in.height(),
                     out.width(), out.height());
        return 1;
    }
    const int start_row = duskline::position_to_row(2255, in.height(), 5000);
    const int finish_row = duskline::position_to_row(3700, in.height(), 5000);
    const long double darken = duskline::darken_amount_from(30, 40);
    const long double colour = duskline::colour_factor_from(20, 30);
    long wrong = 0, changed = 0;
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const uint32_t expected = y < start_row
                                          ? in.pixel(x, y)
                                          : darken_pixel(in.pixel(x, y), y - start_row,
                                                         finish_row - start_row, darken, colour);
            wrong += out.pixel(x, y) != expected;
            changed += out.pixel(x, y) != in.pixel(x, y);
        }
    std::printf("%ld pixels changed by the run, %ld differ from the transform\n", changed, wrong);
    return wrong == 0 && changed > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    // The clipboard's two modes work on the X server, the rest anywhere.
    const bool on_x = mode == "offer" || mode == "read";
    setenv("QT_QPA_PLATFORM", on_x ? "xcb" : "offscreen", 1);
    QGuiApplication app(argc, argv);
    if ((argc == 5 || argc == 6) && mode == "make")
        return make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc == 6 ? argv[5] : "");
    if (argc == 6 && mode == "oriented")
        return oriented(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 4 && mode == "check")
        return check(argv[2], argv[3]);
    if (argc == 4 && mode == "same-profile")
        return same_profile(argv[2], argv[3]);
    if (argc == 4 && mode == "same-pixels")
        return same_pixels(argv[2], argv[3]);
    if (argc == 3 && mode == "offer")
        return offer(argv[2]);
    if (argc == 3 && mode == "read")
        return read(argv[2]);
    if (argc == 4 && mode == "bmp")
        return QImage(argv[2]).convertToFormat(QImage::Format_RGB888).save(argv[3], "BMP") ? 0 : 1;
    if (argc == 7 && mode == "photo")
        return photo(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    std::fprintf(stderr, "usage: picture_tool make <out.png> <w> <h> [display-p3 | noisy]"
                         " | oriented <out.jpg> <expected.png> <w> <h> | check <in.png> <out.png>"
                         " | same-profile <in.png> <out.png> | same-pixels <a> <b>"
                         " | offer <picture> | read <out.png>"
                         " | photo <photograph> <w> <h> <out.png> <out.jpg>\n");
    return 2;
}
