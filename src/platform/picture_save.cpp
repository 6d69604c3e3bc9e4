/*
 * Picks the save format from a path's extension, forms the name of the darkened copy, and encodes
 * a picture as PNG or JPEG with its EXIF data marked upright.
 */
#include "picture_save.h"

#include <algorithm>
#include <cctype>

#include "jpeg_encode.h"
#include "orientation.h"
#include "png_encode.h"

namespace duskline::platform {

std::optional<SavedFormat> saved_format_for(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a directory, as in "a.b/c", so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // Matching ignores case, so "PHOTO.JPG" saves as JPEG.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "png")
        return SavedFormat::png;
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe")
        return SavedFormat::jpeg;
    return std::nullopt;
}

std::string darkened_file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot that begins the file name is not an extension.
    const bool has_extension = dot != std::string::npos && dot > start;
    const std::string stem = path.substr(0, has_extension ? dot : path.size());
    // "shot.jpeg" gives "shot-darkened.jpeg"; "scan.bmp", which cannot be saved as itself, gives
    // "scan-darkened.png".
    const std::string extension = saved_format_for(path) ? path.substr(dot) : ".png";
    return stem + "-darkened" + extension;
}

std::vector<uint8_t> encoded_for_saving(const Picture& picture, SavedFormat format,
                                        int jpeg_quality) {
    // The pixels stand as a viewer shows them: the EXIF data says so.
    const std::vector<uint8_t> exif =
        picture.exif() != nullptr ? exif_upright(*picture.exif()) : std::vector<uint8_t>();
    if (format == SavedFormat::jpeg)
        return encode_jpeg(picture, jpeg_quality, exif);
    PngOptions options;
    // options points at exif, which lives until this function returns, longer than the encoding
    // call.
    options.exif = &exif;
    return png_file_bytes(picture, options);
}

} // namespace duskline::platform
