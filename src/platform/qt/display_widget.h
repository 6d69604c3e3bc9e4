// The Qt widget behind the picture display (display_image.h), which it
// implements whole. The display holds its own copy of a picture and draws it stretched
// to its own width and height, each screen pixel taking the nearest picture
// pixel (no smoothing); on a scaled screen, each of the screen's own pixels. Assigning a picture
// does not redraw; repaint() does, at once. Painting costs in proportion to the area painted, never
// to the picture's size.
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

#include <QWidget>

#include "picture.h"
#include "preview_frame.h"

namespace duskline::platform::qt {

class DisplayWidget : public QWidget {
  public:
    DisplayWidget(QWidget* parent, const QRect& bounds);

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
    // Redraws at once the part of the display that shows those picture rows.
    void repaint_rows(int first, int count);

    // The live preview's frame, shown pixel for pixel in place of the
    // picture while its size is device_size(); redraws at once and gives
    // back the frame shown before.
    PreviewFrame show_preview(PreviewFrame frame);
    const PreviewFrame& preview() const { return preview_; }

    // The display's size in the screen's own pixels (its size in widget
    // pixels times the screen's scale).
    QSize device_size() const;

    // Dragging on the picture with the left button (display_image.h).
    struct Pointer {
        std::function<bool(int y)> grabs_at;
        std::function<void(int y)> grab;
        std::function<void(int y)> drag;
        std::function<void()> release;
    };
    Pointer pointer;

  private:
    void paintEvent(QPaintEvent* event) override;
    void paint_region(const QRegion& region);
    void decode_pending_jpeg();
    void update_opacity();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The up-down cursor where a press would grab a line, else the
    // widget's own (the arrow, or the hourglass during a run).
    void show_cursor_for(int y);
    // The first of device_height device rows that shows picture row
    // picture_row or a later one (device_height when none does).
    int first_device_row_from(int64_t picture_row, int device_height) const;

    std::vector<uint8_t> jpeg_;     // not yet decoded; empty once decoded
    bool jpeg_undecodable_ = false; // a paint found jpeg_ corrupt: it stops trying
    Picture picture_;
    // Picture column of each device column, for mapped_width_ picture columns.
    std::vector<int32_t> column_map_;
    int32_t mapped_width_ = -1;
    PreviewFrame preview_;
    bool dragging_ = false;
    bool resize_cursor_ = false;
};

} // namespace duskline::platform::qt
