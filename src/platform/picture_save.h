// A picture as the bytes of a file the user saves, by the file name's
// extension: PNG (.png; the clipboard's own coder: rows filtered by their
// left neighbours and Huffman-coded, about as small as zlib's fast levels
// make a photograph, in a fraction of the time) or JPEG (.jpg, .jpeg, .jpe;
// quality 95). Both keep the picture's colour profile, and the EXIF data of
// the photograph it came from with its orientation tag saying "as stored".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace duskline::platform {

enum class SavedFormat { png, jpeg };

inline constexpr int saved_jpeg_quality = 95;

// The format the path's extension names (in any case), if any.
std::optional<SavedFormat> saved_format_for(const std::string& path);

// The name a darkened copy of the picture file at path is offered under,
// beside it: "photo.jpg" gives "photo-darkened.jpg"; a type other than PNG
// or JPEG gives a PNG ("scan.tif": "scan-darkened.png").
std::string darkened_file_name(const std::string& path);

// jpeg_quality (1 to 100) for JPEG. Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> encoded_for_saving(const Picture& picture, SavedFormat format,
                                        int jpeg_quality = saved_jpeg_quality);

} // namespace duskline::platform
