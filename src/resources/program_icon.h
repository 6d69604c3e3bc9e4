// The program's icon, for the Qt front end.
#pragma once

#include <QIcon>

namespace duskline::resources {

// The program's 32 x 32, 16-colour icon, and the same picture at the icon
// theme's other sizes from 16 to 256 pixels (generator/icon_sizes.h).
QIcon program_icon();

} // namespace duskline::resources
