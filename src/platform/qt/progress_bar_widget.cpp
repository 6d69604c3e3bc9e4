/*
 * Keeps a position held within 0 to a non-negative maximum and repaints only when the filled width
 * in pixels changes. Painting draws a 1-pixel sunken edge and fills the inside from the left in
 * the highlight colour.
 */
#include "progress_bar_widget.h"

#include <algorithm>

#include <QPainter>
#include <qdrawutil.h>

namespace duskline::platform::qt {

ProgressBarWidget::ProgressBarWidget(QWidget* parent, const QRect& bounds, int maximum)
    : QWidget(parent), maximum_(std::max(maximum, 0)) {
    setGeometry(bounds);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBarWidget::setValue(int value) {
    value = std::clamp(value, 0, maximum_);
    if (value == value_)
        return;
    // Compared before value_ changes: with 198 pixels inside and maximum 1000, going from 3 to 4
    // fills 0 pixels both times, so valueChanged fires but nothing is redrawn.
    const bool looks_different = filled_width(value) != filled_width(value_);
    value_ = value;
    emit valueChanged(value);
    // repaint() draws at once instead of waiting for the event loop.
    if (looks_different)
        repaint();
}

void ProgressBarWidget::setMaximum(int maximum) {
    maximum_ = std::max(maximum, 0);
    // Shrinks the value into the new range without emitting valueChanged.
    value_ = std::min(value_, maximum_);
    repaint();
}

// Inside the 1-pixel edge: width * value / maximum, in 64 bits so that no
// range overflows.
int ProgressBarWidget::filled_width(int value) const {
    const int inside = std::max(width() - 2, 0);
    if (maximum_ <= 0)
        return 0;
    // For example, 198 pixels inside, value 50 and maximum 200 give 9900 / 200 = 49 pixels.
    return int(qint64(inside) * value / maximum_);
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // With WA_OpaquePaintEvent Qt clears nothing first, so this panel's fill must cover the whole
    // widget.
    qDrawShadePanel(&painter, rect(), colours, true, 1, &colours.brush(QPalette::Button));
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int filled = filled_width(value_);
    if (filled > 0 && !inside.isEmpty())
        painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()),
                         colours.brush(QPalette::Highlight));
}

} // namespace duskline::platform::qt
