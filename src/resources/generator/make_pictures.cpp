// Build step: writes the GO button's picture as a 24-bit .bmp and the
// program's icon as a 16-colour .ico, then the GO picture drawn for screens
// scaled to 150 % and 200 %, to the paths given, as .bmp and as PNG (which a
// Windows build carries: a third of the size).
#include <cstdio>

#include "go_picture.h"
#include "icon_picture.h"
#include "picture_files.h"
#include "png_file.h"

using namespace duskline::generator;

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s GO_BUTTON.bmp ICON.ico GO_BUTTON_150.bmp GO_BUTTON_200.bmp "
                     "GO_BUTTON_150.png GO_BUTTON_200.png\n",
                     argv[0]);
        return 2;
    }
    const struct {
        const char* path;
        std::vector<uint8_t> bytes;
    } files[] = {
        {argv[1], bmp_file(draw_go_picture(100))}, {argv[2], ico_file(draw_program_icon())},
        {argv[3], bmp_file(draw_go_picture(150))}, {argv[4], bmp_file(draw_go_picture(200))},
        {argv[5], png_file(draw_go_picture(150))}, {argv[6], png_file(draw_go_picture(200))},
    };
    for (const auto& file : files)
        if (file.bytes.empty() || !write_file(file.path, file.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", file.path);
            return 1;
        }
    return 0;
}
