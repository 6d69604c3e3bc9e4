// Build step: writes the program's icon as one PNG file a size, for the
// window's icon and the icon theme of an installed Linux program, and for the
// sizes of Windows' icon file.
//
//   duskline_make_icon_sizes DIRECTORY SIZE...   writes DIRECTORY/SIZE.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "icon_picture.h"
#include "icon_sizes.h"
#include "png_file.h"

using namespace duskline::generator;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY SIZE...\n", argv[0]);
        return 2;
    }
    const IconPicture icon = draw_program_icon();
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "not a size from 1 to 1024: %s\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/" + std::to_string(size) + ".png";
        const std::vector<uint8_t> file = png_file(icon_at_size(icon, size));
        if (file.empty() || !write_file(path, file)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
