// The picture display: holds its own copy of a picture and draws it stretched
// to its own width and height, each screen pixel taking the nearest picture
// pixel (no smoothing). Assigning a picture does not redraw; repaint() does, at
// once. Painting costs in proportion to the area painted, never to the
// picture's size.
//
// Nearest pixel: screen column x of a display W wide shows picture column
// ((2x + 1) x picture width) / (2W), in integers (the picture pixel under the
// centre of the screen pixel); rows the same way with the heights.
//
// The display is opaque while it has a picture: it paints every pixel of its
// rectangle. Without one (or when its JPEG data cannot be decoded) it paints
// nothing, and what lies beneath shows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "control.h"
#include "picture.h"
#include "preview_frame.h"

namespace duskline::platform {

class DisplayImage : public Control {
  public:
    DisplayImage(Control& parent, Rect bounds);

    // Holds the built-in photograph as JPEG data; it is decoded at the first
    // call of picture() (or the first paint) and kept decoded.
    void set_jpeg(std::vector<uint8_t> jpeg);

    // The display's own picture (decoding the JPEG data first if needed).
    const Picture& picture();
    // Replaces the display's picture with a copy of picture. No redraw.
    void assign(const Picture& picture);
    // The same as assign(source) when only rows first .. first + count - 1
    // differ, at the cost of copying those rows. No redraw.
    void assign_rows(const Picture& source, int first, int count);

    // Redraws the whole display at once.
    void repaint();
    // Redraws at once the part of the display that shows those picture rows.
    void repaint_rows(int first, int count);

    // The display's size in the screen's own pixels: its width and height
    // times the screen's scale, rounded.
    Rect device_size() const;

    // A second picture shown in place of the display's own, pixel for pixel
    // on the screen's own pixels: a frame of the live preview. Shown while
    // its size is the display's device size (a display of another size shows
    // its own picture until the next frame comes). Redraws at once; gives
    // back the frame shown before (empty if none). picture() stays the
    // display's own picture.
    duskline::PreviewFrame show_preview(duskline::PreviewFrame frame);
    // Shows the display's own picture again, at once; gives back the frame.
    duskline::PreviewFrame hide_preview();
    // The frame shown now; empty if none (tests).
    const duskline::PreviewFrame& preview() const;

    // Dragging on the picture with the left button (or a finger or pen, as
    // the system turns them into the pointer), in the display's own
    // coordinates. Where grabs_at(y) says yes the pointer shows the up-down
    // resize cursor, and a press there starts a drag: on_grab, on_drag for
    // each move, on_release at the end. A press anywhere else does what it
    // did without these. Each runs as an event of its own.
    std::function<bool(int y)> grabs_at;
    std::function<void(int y)> on_grab;
    std::function<void(int y)> on_drag;
    std::function<void()> on_release;
};

} // namespace duskline::platform
