/*
 * Creates a Slider's Qt widget, with vertical or horizontal orientation and tick marks on the
 * chosen side, and forwards reading and setting position, maximum and page step to it.
 */
#include "slider.h"

#include "native.h"
#include "slider_widget.h"

namespace duskline::platform {

Slider::Slider(Control& parent, Rect bounds, Orientation orientation, int max, int position,
               TickSide side, bool ticks) {
    auto* slider =
        new qt::SliderWidget(orientation == Orientation::vertical ? Qt::Vertical : Qt::Horizontal,
                             max, position, ticks, qt::widget(parent), on_change);
    // Qt's thumb points nowhere without marks; with them, to their side.
    if (ticks)
        slider->setTickPosition(side == TickSide::right ? QSlider::TicksRight : QSlider::TicksLeft);
    attach(std::make_unique<Native>(slider));
    slider->setGeometry(qt::qrect(bounds));
    slider->spoken_value = &spoken_value;
}

int Slider::position() const {
    // The static cast relies on the constructor having attached a SliderWidget.
    return qt::widget_as<qt::SliderWidget>(*this)->position();
}

int Slider::max() const {
    return qt::widget_as<qt::SliderWidget>(*this)->max();
}

void Slider::set_position(int position) {
    // The widget clamps to 0 to max, and a position equal to the current one changes nothing.
    qt::widget_as<qt::SliderWidget>(*this)->set_position(position);
}

void Slider::set_page_step(int positions) {
    qt::widget_as<qt::SliderWidget>(*this)->setPageStep(positions);
}

} // namespace duskline::platform
