// The limits of every picture that comes in, whatever the front end and the
// format: at most 2^28 = 268,435,456 pixels (1 GiB a copy) and 100,000 pixels
// on a side, and the largest file read for one; and what paste says of data
// that does not decode or finds no memory.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "failure.h"

namespace duskline::platform {

inline constexpr const char* unreadable_picture_message =
    "error: the picture on the clipboard could not be read";

inline constexpr int64_t max_picture_pixels = int64_t(1) << 28;
inline constexpr int64_t max_picture_side = 100'000;

// The largest file read for a picture, so that a file no allowed picture
// needs is refused from its size before a byte of it is read, and memory
// and time go only to files that can hold one. The widest encoding the
// decoders take is 16 bits a channel with alpha, 8 bytes a pixel, stored
// uncompressed: 2 GiB for the largest picture. A PNG stored so adds a filter
// byte a row (at most 100,000 rows), 5 bytes a deflate block of 64 KiB and
// 12 bytes a chunk (under 4 MiB with chunks of 8 KiB or more); a JPEG takes
// at most 6 bytes a pixel (the worst case libjpeg-turbo allows for when it
// encodes, 4:4:4), a BMP 4. Beside the pixels a file carries its colour
// profile, EXIF data with their preview, XMP and text: 128 MiB leaves room
// for all of them. Only pixels spelt out as decimal text (plain PPM, XPM),
// or a TIFF of 32-bit floating-point channels that Windows' own decoders
// read, take more; no photograph of that size is kept so.
inline constexpr int64_t max_picture_file_bytes = max_picture_pixels * 8 + (int64_t(128) << 20);

// The limits in words, for the messages that refuse a picture: "the largest
// is 268 megapixels, at most 100000 pixels on a side".
std::string picture_limits_text();

// A picture beyond the size limits: refused whatever its format. The decoder
// that finds it says how large the picture is; its message is paste's from
// the clipboard, and whoever took the picture from elsewhere (a file) words
// its own from the size.
class PictureTooLarge : public Failure {
  public:
    PictureTooLarge(int64_t w, int64_t h);
    PictureTooLarge(const std::string& message, int64_t w, int64_t h)
        : Failure(message), width(w), height(h) {}
    int64_t width, height;
};

// Memory ran out for a picture of this size.
struct PictureOutOfMemory : std::bad_alloc {
    PictureOutOfMemory(int64_t w, int64_t h) : width(w), height(h) {}
    const char* what() const noexcept override { return "not enough memory for the picture"; }
    int64_t width, height;
};

// Throws the PictureTooLarge that refuses a picture of width x height pixels,
// unless it lies within the limits above.
void check_picture_size(int64_t width, int64_t height);

} // namespace duskline::platform
