// The resources built into the program.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace duskline::resources {

// The sample photograph, 1350 x 825, as baseline JPEG data.
QByteArray sample_jpeg();

// The GO picture: 244 x 23, four identical 61 x 23 cells (up, disabled,
// pressed, held down), light green with a black "GO".
QImage go_button_cells();

// The program's 32 x 32, 16-colour icon, and the same picture at the icon
// theme's other sizes from 16 to 256 pixels (generator/icon_sizes.h).
QIcon program_icon();

} // namespace duskline::resources
