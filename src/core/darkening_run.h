// A darkening run over a picture: every row from the white line down to the
// bottom is transformed in place, top to bottom, with the ramp from the white
// line to the black line. Between rows the run hands control back, so that
// its caller can show the rows done, let the user's events through and stop
// the run; it knows nothing of windows itself.
#pragma once

#include <cstdint>
#include <functional>

#include "picture.h"

namespace duskline {

enum class RunEnd {
    finished, // every row was darkened
    stopped,  // between_rows said no before a row
};

// Called once before the first row, with 0, and after each row, with the
// number of rows passed so far; returns whether the run goes on to the next
// row. It may change anything, the picture included.
using BetweenRows = std::function<bool(int32_t rows_done)>;

// Darkens rows start_row .. h - 1 of picture, h its height as the run begins:
// each pixel p of row r becomes
//   darken_pixel(p, r - start_row, finish_row - start_row, darken_amount,
//                colour_factor)
// (bit for bit, through darken_row). Rows above start_row stay as they are; a
// start_row of h or more darkens nothing.
//
// A false answer from between_rows ends the run before the next row: the rows
// already done stay darkened and the result is stopped. After the last row
// there is no next row, so the answer there changes nothing and the run is
// finished; so is a run without rows, whatever the answer before it.
//
// The run keeps the rows and the width it found at its start, and never
// reaches outside the picture as it is when a row begins: if between_rows
// makes it smaller, a row it no longer has is passed over (between_rows still
// follows it), and a row is darkened only as far as both widths reach.
//
// With strengths from the sliders and 0 <= start_row <= finish_row nothing
// can fail. Otherwise a failure of darken_pixel's checks or of the row
// arithmetic is raised, the rows done so far left darkened.
RunEnd darken_from_white_line(Picture& picture, int32_t start_row, int32_t finish_row,
                              long double darken_amount, long double colour_factor,
                              const BetweenRows& between_rows);

} // namespace duskline
