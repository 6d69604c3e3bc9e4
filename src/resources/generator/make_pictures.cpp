// Build step: writes the GO button's picture as a 24-bit .bmp and the
// program's icon as a 16-colour .ico, to the two paths given.
#include <cstdio>

#include "go_picture.h"
#include "icon_picture.h"
#include "picture_files.h"

using namespace duskline::generator;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GO_BUTTON.bmp ICON.ico\n", argv[0]);
        return 2;
    }
    if (!write_file(argv[1], bmp_file(draw_go_picture()))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (!write_file(argv[2], ico_file(draw_program_icon()))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
