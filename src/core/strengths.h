// The two strengths of a darkening run, from the darken and colour sliders.
// Extended reals, computed in exactly this order:
//   darken_amount = ((position / max) - 0.5) * 256        -128..128
//   colour_factor = 0 - (((position / max) - 0.5) * 2)     +1..-1
// With the sliders' ranges 0..40 and 0..30 the neutral positions 20 and 15
// give 0; the initial positions 30 and 20 give 64 and about -0.3333.
#pragma once

#include <cstdint>

#include "extended_real.h"

namespace duskline {

// The slider positions at which the strengths are zero: a run there would
// change nothing, and the read-outs count from there.
inline constexpr int32_t neutral_darken_position = 20;
inline constexpr int32_t neutral_colour_position = 15;

extended darken_amount_from(int32_t position, int32_t max);
extended colour_factor_from(int32_t position, int32_t max);

} // namespace duskline
