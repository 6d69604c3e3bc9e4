// Build step: writes the program's icon as one PNG file a size, for the
// window's icon and for the icon theme of an installed program.
//
//   duskline_make_icon_sizes DIRECTORY SIZE...   writes DIRECTORY/SIZE.png
//
// The pictures are drawn without Qt (icon_sizes.h); Qt only encodes them.
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QString>

#include "icon_picture.h"
#include "icon_sizes.h"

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
        const RgbaPicture picture = icon_at_size(icon, size);
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), size, size,
                           size * int(sizeof(Rgba)), QImage::Format_RGBA8888);
        const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(size);
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
