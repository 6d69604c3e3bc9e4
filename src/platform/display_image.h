// The picture display: holds its own copy of a picture and draws it stretched
// to its own width and height, each screen pixel taking the nearest picture
// pixel (no smoothing). Assigning a picture does not redraw; repaint() does, at
// once. Painting costs in proportion to the area painted, never to the
// picture's size.
#pragma once

#include <QByteArray>
#include <QWidget>

#include "picture.h"

namespace duskline::platform {

class DisplayImage : public QWidget {
public:
    DisplayImage(QWidget* parent, const QRect& bounds);

    // Holds the built-in photograph as JPEG data; it is decoded at the first
    // call of picture() (or the first paint) and kept decoded.
    void set_jpeg(const QByteArray& jpeg);

    // The display's own picture (decoding the JPEG data first if needed).
    const Picture& picture();
    // Replaces the display's picture with a copy of picture. No redraw.
    void assign(const Picture& picture);
    // The same as assign(source) when only rows first .. first + count - 1
    // differ, at the cost of copying those rows. No redraw.
    void assign_rows(const Picture& source, int first, int count);
    // Redraws at once the part of the display that shows those picture rows.
    void repaint_rows(int first, int count);
};

} // namespace duskline::platform
