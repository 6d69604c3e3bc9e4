// The other side of the end-to-end test: makes the picture that goes onto the
// clipboard, and checks the picture that comes back against the transform.
//
//   picture_tool make <out.png> <width> <height>
//   picture_tool check <in.png> <out.png>
// check expects the lines and strengths the program starts with: the white
// line at 2255 / 5000 of the height, the black one at 3700 / 5000, darken 30
// of 40 and colour 20 of 30, one run answered "yes  -  copy image".
#include <cstdio>
#include <cstdlib>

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
    std::fprintf(stderr, "usage: picture_tool make <out.png> <w> <h> | check <in.png> <out.png>\n");
    return 2;
}
