#include "slider_widget.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

#include "events.h"

namespace duskline::platform::qt {

namespace {

// The keys that move a slider's thumb.
bool is_navigation_key(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

SliderWidget::SliderWidget(Qt::Orientation orientation, int max, int position, bool ticks,
                           QWidget* parent, const std::function<void()>& on_change)
    : QSlider(orientation, parent), on_change_(on_change) {
    setRange(0, max);
    setSingleStep(1);
    setPageStep(1);
    if (orientation == Qt::Vertical) {
        // 0 at the top and max at the bottom; Down and PageDown move the thumb
        // down, towards larger positions.
        setInvertedAppearance(true);
        setInvertedControls(true);
    }
    setTickPosition(ticks ? QSlider::TicksAbove : QSlider::NoTicks);
    setTickInterval(1);
    // The designed position is placed before anything is connected, so that
    // creating the slider raises nothing.
    setValue(position);

    // Every change of position, whether by the user or by set_position().
    connect(this, &QAbstractSlider::valueChanged, this, [this] { raise_change(); });
    // A user action that leaves the position as it was (Home at 0, a step at
    // either end). Here sliderPosition() is already the new position and
    // value() still the old one.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] {
        if (sliderPosition() == value())
            raise_change();
    });
    // The end of a thumb drag, moved or not.
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { raise_change(); });
}

void SliderWidget::set_position(int position) {
    position = std::clamp(position, 0, maximum());
    if (position == value())
        return;
    call_directly([&] { setValue(position); });
}

void SliderWidget::raise_change() {
    dispatch(on_change_);
}

void SliderWidget::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    if (event->isAccepted())
        mouse_action_ = true;
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A drag ends with sliderReleased; any other press (a click on the
    // channel) ends here when its last button is released.
    const bool ends_click = mouse_action_ && event->buttons() == Qt::NoButton && !isSliderDown();
    if (event->buttons() == Qt::NoButton)
        mouse_action_ = false;
    QSlider::mouseReleaseEvent(event);
    if (ends_click)
        raise_change();
}

void SliderWidget::keyPressEvent(QKeyEvent* event) {
    // On a vertical slider Left and Right step as Up and Down do (towards 0
    // and towards max), as on the other desktops' vertical sliders; Qt's own
    // inverted controls turn them the other way.
    if (orientation() == Qt::Vertical &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        triggerAction(event->key() == Qt::Key_Left ? SliderSingleStepSub : SliderSingleStepAdd);
        event->accept();
        return;
    }
    QSlider::keyPressEvent(event);
}

void SliderWidget::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    if (is_navigation_key(event->key()) && !event->isAutoRepeat())
        raise_change();
}

} // namespace duskline::platform::qt
