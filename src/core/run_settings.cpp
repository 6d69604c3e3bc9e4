/*
 * Builds the duskline-cli command line for a run: the guide lines' positions as plain numbers, the
 * two strengths as their read-out offsets from the neutral positions.
 */
#include "run_settings.h"

#include "readouts.h"
#include "strengths.h"

namespace duskline {
namespace {

// The read-out's text without its leading space at zero ("0", "+10", "-3").
std::string offset_text(int32_t position, int32_t neutral) {
    std::string text = strength_readout(position, neutral);
    // A read-out without a leading space is kept whole.
    return text[0] == ' ' ? text.substr(1) : text;
}

} // namespace

std::string settings_command(const RunSettings& settings) {
    return "duskline-cli --white " + std::to_string(settings.white) + " --black " +
           std::to_string(settings.black) + " --darken " +
           offset_text(settings.darken, neutral_darken_position) + " --colour " +
           offset_text(settings.colour, neutral_colour_position);
}

} // namespace duskline
