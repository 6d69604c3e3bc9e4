// The darkening transform of one pixel.
//
// colour: red in bits 0-7, green in bits 8-15, blue in bits 16-23; bits 24-31
// are ignored. row_offset: the pixel's row minus the white line's row.
// ramp_length: the black line's row minus the white line's row. darken_amount:
// the darkening step at full strength in channel units (positive darkens,
// negative lightens; -128..128 from the slider). colour_factor: the fraction of
// the distance to the pixel's grey moved at full strength (+1 fully grey, -1
// distance doubled).
//
// Every real value is an 80-bit extended real and every operation is rounded
// before the next, in exactly this order (the order decides the last bit):
//   1. red, green, blue from the colour
//   2. ramp = row_offset / ramp_length if row_offset < ramp_length, else 1
//   3. k  = round(ramp * darken_amount)                       (64-bit integer)
//   4. r1 = red - k, g1 = green - k, b1 = blue - k             (32-bit, checked)
//   5. s  = round(((r1 * cf + g1 * cf) + b1 * cf) / 3)         (32-bit, checked)
//   6. S  = s * ramp;  c = ramp * cf;  keep = 1 - c
//   7. new = round(channel * keep + S) for r1, g1, b1          (32-bit, checked)
//   8. clamp each new channel to 0..255
//   9. result = red' + (blue' * 65536 + green' * 256); bits 24-31 are zero
// round() is to nearest, ties to even. With |darken_amount| <= 128 and
// |colour_factor| <= 1 no check can fail; outside those ranges the checks
// raise IntegerOverflow, RangeCheckError or the real failures.
#pragma once

#include <cstdint>

uint32_t darken_pixel(uint32_t colour, int32_t row_offset, int32_t ramp_length,
                      long double darken_amount, long double colour_factor);
