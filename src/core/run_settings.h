// A darkening run's four settings as the main window's sliders hold them,
// and as the command-line program takes them: the guide lines as positions
// 0 .. 5000 of the picture's height, the strengths as the read-outs show
// them (offsets from the neutral positions, strengths.h).
#pragma once

#include <cstdint>
#include <string>

namespace duskline {

inline constexpr int32_t guide_slider_max = 5000;
inline constexpr int32_t darken_slider_max = 40;
inline constexpr int32_t colour_slider_max = 30;

struct RunSettings {
    int32_t white = 2255; // the white line's position, 0 .. guide_slider_max
    int32_t black = 3700; // the black line's
    int32_t darken = 30;  // the darken slider's position, 0 .. darken_slider_max
    int32_t colour = 20;  // the colour slider's, 0 .. colour_slider_max
    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

// The command line that runs duskline-cli with these settings, e.g.
// "duskline-cli --white 2255 --black 3700 --darken +10 --colour +5".
std::string settings_command(const RunSettings& settings);

} // namespace duskline
