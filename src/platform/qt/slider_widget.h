// The Qt widget behind a Slider (slider.h), raising on_change as it says:
//   - for every scroll notification from the user: each step of a thumb drag,
//     a click on the channel, every arrow, page, Home or End key, and the end
//     of such an action, even when the position did not change;
//   - synchronously, inside set_position(), when the program sets a position
//     other than the current one; setting the same position raises nothing.
// on_change is connected after the designed position is placed, so creating the
// slider raises nothing.
#pragma once

#include <functional>
#include <string>

#include <QSlider>

namespace duskline::platform::qt {

class SliderWidget : public QSlider {
  public:
    // ticks: a tick mark at every step on the top (horizontal) or none.
    // on_change must outlive the slider.
    SliderWidget(Qt::Orientation orientation, int max, int position, bool ticks, QWidget* parent,
                 const std::function<void()>& on_change);

    int position() const { return value(); }
    int max() const { return maximum(); }
    // Clamped to 0..max(); a failure of the raised handler is thrown again here.
    void set_position(int position);
    // What a screen reader reports for a position (Slider::spoken_value),
    // when that is set; else the position.
    const std::function<std::string(int)>* spoken_value = nullptr;

  protected:
    // The end of a channel click and of a navigation key also raise on_change.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void raise_change();

    const std::function<void()>& on_change_;
    // A mouse press on the slider that has not been released yet.
    bool mouse_action_ = false;
};

} // namespace duskline::platform::qt
