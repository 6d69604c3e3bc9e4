// Pictures that other programs offer as MIME data, on the clipboard or in a
// drag: a picture itself (image/png, image/jpeg, ... whatever Qt reads), the
// program's own picture, or the addresses of files (copied_files.h).
#pragma once

#include <functional>
#include <memory>

#include <QMimeData>

#include "copied_pictures.h"
#include "picture.h"

namespace duskline::platform {

// Whether the contents offer a picture in any format the program reads, or
// the addresses of files (which may turn out to hold none).
bool offers_picture_or_addresses(const QMimeData& contents);

// The offered picture: one transfer and one decoding of the data. A picture
// always wins over addresses; of those, the first readable picture on this
// computer, its messages saying how the addresses came. Throws a Failure
// when there is no readable picture, PictureTooLarge beyond the limits and
// PictureOutOfMemory when memory runs out.
Picture read_offered_picture(const QMimeData& contents, FileOrigin origin);

// read_offered_picture() in two steps: the contents are read now, and a
// picture in them decoded; the files that addresses name are read by the
// reader returned, which may run on any thread.
std::function<Picture()> offered_picture_reader(const QMimeData& contents, FileOrigin origin);

// What read_offered_picture() reads of the contents, copied: a drag's data
// is there only while its drop is being delivered.
std::unique_ptr<QMimeData> copy_of_offered_picture(const QMimeData& contents);

} // namespace duskline::platform
