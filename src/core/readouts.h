// The texts of the main window's read-outs.
#pragma once

#include <cstdint>
#include <string>

namespace duskline {

// The size read-out: "<width> x <height>   <percent>%" (three spaces), the
// percentage round(display_width * 100 / image_width), the product checked,
// the quotient extended, ties to even ("1350 x 825   67%").
std::string size_readout(int32_t image_width, int32_t image_height, int32_t display_width);

// The picture's size as a screen reader says it: "1350 x 825 pixels".
std::string picture_description(int32_t image_width, int32_t image_height);

// A strength slider's offset from its neutral position: "+n" above it, "-n"
// below it, " 0" (with a leading space) at it.
std::string strength_readout(int32_t position, int32_t neutral);

// The message for memory running out while working on a picture, e.g.
// "error: not enough memory to paste this picture (16000 x 12500 pixels)"
// for the action "paste".
std::string out_of_memory_message(const std::string& action, int64_t width, int64_t height);

} // namespace duskline
