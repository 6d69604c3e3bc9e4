/*
 * Formats the main window's read-out texts from integer sizes and slider positions, with the
 * arithmetic done through the checked and extended helpers.
 */
#include "readouts.h"

#include "checked_int.h"
#include "extended_real.h"

namespace duskline {

std::string size_readout(int32_t image_width, int32_t image_height, int32_t display_width) {
    // For example, display width 904 and image width 1350 give 90400 / 1350 = 66.96…, which rounds
    // to 67.
    const int64_t percent = round_to_int64(ext_div(mul32(display_width, 100), image_width));
    return std::to_string(image_width) + " x " + std::to_string(image_height) + "   " +
           std::to_string(percent) + "%";
}

std::string picture_description(int32_t image_width, int32_t image_height) {
    return std::to_string(image_width) + " x " + std::to_string(image_height) + " pixels";
}

std::string strength_readout(int32_t position, int32_t neutral) {
    if (position > neutral)
        return "+" + std::to_string(sub32(position, neutral));
    if (position < neutral)
        return "-" + std::to_string(abs32(sub32(position, neutral)));
    // The leading space gives " 0" the same width as "+n" or "-n" for a one-digit n.
    return " 0";
}

std::string out_of_memory_message(const std::string& action, int64_t width, int64_t height) {
    return "error: not enough memory to " + action + " this picture (" + std::to_string(width) +
           " x " + std::to_string(height) + " pixels)";
}

} // namespace duskline
