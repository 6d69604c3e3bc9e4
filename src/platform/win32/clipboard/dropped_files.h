// Pictures from files copied in Explorer: a copy puts the files' paths on the
// clipboard (CF_HDROP), not their pixels. Paste takes the first path that is
// a file on this computer holding a picture that can be read, decoded as a
// picture on the clipboard is (the same size limits), turned by its camera's
// orientation tag as a viewer shows it. Network paths (\\server\share\...,
// and drives mapped to a share) are never fetched.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "copied_pictures.h"
#include "picture.h"

namespace duskline::platform::win32 {

// The paths a CF_HDROP block names, in its order.
std::vector<std::wstring> dropped_paths(HDROP drop);

// The picture of the first path that is a local file with a readable
// picture. Throws a Failure whose message names the first path, and why it
// is no picture, when none is; throws PictureTooLarge or PictureOutOfMemory
// for the first picture found. The messages say how the paths came: copied
// (the clipboard's CF_HDROP), dropped on the window, or named at start.
Picture read_dropped_picture(const std::vector<std::wstring>& paths,
                             FileOrigin origin = FileOrigin::copied);

} // namespace duskline::platform::win32
