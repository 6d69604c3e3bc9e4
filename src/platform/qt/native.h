// The Qt front end: a control's object is a widget, which the control's own
// object owns. Tests that drive the front end reach the widget here.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "control.h"
#include "geometry.h"

namespace duskline::platform {

class Control::Native {
  public:
    explicit Native(QWidget* widget) : widget(widget) {}
    // A widget inside a panel may have gone with the panel already.
    ~Native() { delete widget.data(); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    const QPointer<QWidget> widget;
};

namespace qt {

inline QWidget* widget(const Control& control) {
    return control.native().widget;
}

template <typename W> W* widget_as(const Control& control) {
    return static_cast<W*>(widget(control));
}

inline QRect qrect(const Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

} // namespace qt
} // namespace duskline::platform
