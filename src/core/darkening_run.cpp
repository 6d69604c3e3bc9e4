/*
 * Drives the row kernel down the picture from the white line. The precision scope runs for the
 * whole call, so every row rounds as darken_pixel does. Control goes back to the caller's callback
 * before the first row and after each row.
 */
#include "darkening_run.h"

#include <algorithm>

#include "checked_int.h"
#include "row_kernel.h"
#include "x87_precision.h"

namespace duskline {

RunEnd darken_from_white_line(Picture& picture, int32_t start_row, int32_t finish_row,
                              long double darken_amount, long double colour_factor,
                              const BetweenRows& between_rows) {
    // This holds the x87 precision at 64 bits until the function returns, on both the return paths
    // and a throw.
    const ExtendedPrecisionScope extended_precision;
    const int32_t width = picture.width();
    // An empty picture gives -1 here, so the loop never runs and the result is finished.
    const int32_t last_row = sub32(picture.height(), 1);
    const int32_t ramp_length = sub32(finish_row, start_row);

    bool go_on = between_rows(0);
    for (int32_t row = start_row; row <= last_row; ++row) {
        if (!go_on)
            return RunEnd::stopped;
        const int32_t row_offset = sub32(row, start_row);
        // This is checked again on every row because between_rows may have shrunk the picture. A
        // missing row is skipped but still counted.
        const bool row_still_there = row >= 0 && row < picture.height();
        const int32_t columns = row_still_there ? std::min(width, picture.width()) : 0;
        if (columns > 0)
            darken_row(picture.mutable_row(row), columns, row_offset, ramp_length, darken_amount,
                       colour_factor);
        // Starting at row 100, the call after row 104 passes 5.
        go_on = between_rows(add32(row_offset, 1));
    }
    return RunEnd::finished;
}

} // namespace duskline
