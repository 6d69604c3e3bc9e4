/*
 * Puts the picture size limits into words, builds the clipboard's too-large message, and checks a
 * stated size against max_picture_side and max_picture_pixels.
 */
#include "picture_limits.h"

#include <string>

namespace duskline::platform {

std::string picture_limits_text() {
    // Integer division turns 268,435,456 pixels into 268 megapixels.
    return "the largest is " + std::to_string(max_picture_pixels / 1'000'000) +
           " megapixels, at most " + std::to_string(max_picture_side) + " pixels on a side";
}

PictureTooLarge::PictureTooLarge(int64_t w, int64_t h)
    : Failure("error: the picture on the clipboard is too large to paste (" + std::to_string(w) +
              " x " + std::to_string(h) + " pixels); " + picture_limits_text()),
      width(w), height(h) {}

void check_picture_size(int64_t width, int64_t height) {
    // The sides are checked first, so the product is at most 10^10.
    if (width <= max_picture_side && height <= max_picture_side &&
        width * height <= max_picture_pixels)
        return;
    throw PictureTooLarge(width, height);
}

} // namespace duskline::platform
