// Where a guide line stands on the display, and on the display's own device
// pixels. The drawn lines, the live preview and dragging a line on the picture
// all go by these, so that the preview's ramp starts and ends exactly where
// the lines are drawn.
//
// A side slider at position P of 0 .. max marks display row
// d = round(P * display_height / max) (the checked product, an extended
// quotient, ties to even): the run's own mapping, with the display's height
// in place of the picture's. The line's 2 pixels cover the two display rows
// just above d (line_top in layout.h).
//
// On a scaled screen display row d begins at device row
// ceil(d * device_height / display_height): 2d at 200 %, d at 100 %. The
// preview darkens device row y as a run darkens picture row y, with the
// white and black lines at the device rows where their display rows begin.
#pragma once

#include <cstdint>

namespace duskline {

// The display row a side slider's position marks.
int32_t guide_display_row(int32_t position, int32_t max, int32_t display_height);

// The first device row of display row display_row, on a display that is
// display_height rows high and device_height device rows high (both
// positive); display_height itself maps to device_height.
int32_t guide_device_row(int32_t display_row, int32_t display_height, int32_t device_height);

// The position of 0 .. max whose line marks display row display_row, or the
// nearest one that does: round(display_row * max / display_height), held
// within 0 .. max. Dragging a line to a row sets its slider to this.
int32_t position_at_display_row(int32_t display_row, int32_t max, int32_t display_height);

} // namespace duskline
