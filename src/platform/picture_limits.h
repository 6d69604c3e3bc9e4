// The limits of every picture that comes in, whatever the front end and the
// format: at most 2^28 = 268,435,456 pixels (1 GiB a copy) and 100,000 pixels
// on a side; and what paste says of data that does not decode or finds no
// memory.
#pragma once

#include <cstdint>
#include <new>

#include "failure.h"

namespace duskline::platform {

inline constexpr const char* unreadable_picture_message =
    "error: the picture on the clipboard could not be read";

inline constexpr int64_t max_picture_pixels = int64_t(1) << 28;
inline constexpr int64_t max_picture_side = 100'000;

// A picture beyond the size limits: refused whatever its format.
class PictureTooLarge : public Failure {
  public:
    using Failure::Failure;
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
