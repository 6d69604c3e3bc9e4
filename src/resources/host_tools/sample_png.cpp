// Build step: decodes a JPEG file with this machine's libjpeg, as the Linux
// program decodes its sample photograph, and writes the pixels losslessly as
// a PNG file, for programs built without libjpeg.
//   duskline_sample_png SAMPLE.jpg SAMPLE.png
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "jpeg_decode.h"
#include "png_encode.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLE.jpg SAMPLE.png\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        if (!in.is_open() || jpeg.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        const duskline::Picture picture = duskline::platform::decode_jpeg(jpeg.data(), jpeg.size());
        std::vector<uint8_t> png;
        const auto size = duskline::encode_png(picture, [&](size_t bound) {
            png.resize(bound);
            return png.data();
        });
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(size.value()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
