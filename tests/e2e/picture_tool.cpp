// The other side of the end-to-end test: makes the picture that goes onto the
// clipboard, and checks the picture that comes back against the transform.
//
//   picture_tool make <out.png> <width> <height>
//   picture_tool check <in.png> <out.png>
//   picture_tool photo <photograph> <width> <height> <out.png> <out.jpg>
// photo makes a photograph of any size for the benchmarks: the given one
// scaled smoothly, with the sensor noise of a real camera's picture, so that
// it compresses as a camera's photograph does (PNG at zlib's fastest level,
// JPEG at quality 95).
// check expects the lines and strengths the program starts with: the white
// line at 2255 / 5000 of the height, the black one at 3700 / 5000, darken 30
// of 40 and colour 20 of 30, one run answered "yes  -  copy image".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "clipboard.h"
#include "darkening.h"
#include "layout.h"
#include "strengths.h"

using duskline::Picture;

namespace {

int make(const char* path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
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
            const uint32_t expected =
                y < start_row ? in.pixel(x, y)
                              : darken_pixel(in.pixel(x, y), y - start_row, finish_row - start_row,
                                             darken, colour);
            wrong += out.pixel(x, y) != expected;
            changed += out.pixel(x, y) != in.pixel(x, y);
        }
    std::printf("%ld pixels changed by the run, %ld differ from the transform\n", changed, wrong);
    return wrong == 0 && changed > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::string_view(argv[1]) == "make")
        return make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::string_view(argv[1]) == "check")
        return check(argv[2], argv[3]);
    if (argc == 7 && std::string_view(argv[1]) == "photo")
        return photo(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    std::fprintf(stderr, "usage: picture_tool make <out.png> <w> <h> | check <in.png> <out.png>"
                         " | photo <photograph> <w> <h> <out.png> <out.jpg>\n");
    return 2;
}
