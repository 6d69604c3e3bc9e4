/*
 * Computes each strength from a slider position with the x87 unit at 64-bit precision.
 */
#include "strengths.h"

#include "x87_precision.h"

namespace duskline {

extended darken_amount_from(int32_t position, int32_t max) {
    const ExtendedPrecisionScope extended_precision;
    // Position 40 of 40 gives (1 - 0.5) * 256 = 128; position 0 gives -128.
    return ext_mul(ext_sub(ext_div(position, max), 0.5L), 256);
}

extended colour_factor_from(int32_t position, int32_t max) {
    const ExtendedPrecisionScope extended_precision;
    return ext_sub(0, ext_mul(ext_sub(ext_div(position, max), 0.5L), 2));
}

} // namespace duskline
