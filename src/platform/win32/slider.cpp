#include "slider.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "accessibility.h"
#include "events.h"
#include "native.h"
#include "screen_scale.h"

namespace duskline::platform {

namespace {

// The designed thumb, the same on every slider, in the interface's pixels.
constexpr int thumb_length = 24;

// Windows' track bar tells its parent of every user action as a scroll
// notification: each step of a drag (TB_THUMBTRACK), a click on the channel,
// every key, and TB_ENDTRACK at the end, moved or not. Each raises on_change.
// Setting the position from the program tells nobody, so set_position()
// raises on_change itself.
class SliderNative : public Control::Native {
  public:
    explicit SliderNative(Slider& slider) : slider(slider) {}
    ~SliderNative() override { win32::clear_accessible_value(hwnd); }
    void notification(UINT message, WPARAM, LPARAM) override {
        if (message == WM_HSCROLL || message == WM_VSCROLL)
            dispatch(slider.on_change);
    }
    void scale_changed(win32::ScreenScale, win32::ScreenScale to) override {
        SendMessageW(hwnd, TBM_SETTHUMBLENGTH, WPARAM(to.device(thumb_length)), 0);
    }
    Slider& slider;
    int max = 0;
};

} // namespace

Slider::Slider(Control& parent, Rect bounds, Orientation orientation, int max, int position,
               TickSide side, bool ticks) {
    auto native = std::make_unique<SliderNative>(*this);
    native->max = std::max(max, 0);
    // A vertical track bar has its minimum at the top, and Down and PageDown
    // move it towards the maximum, as the program wants.
    DWORD style = WS_VISIBLE | WS_TABSTOP | TBS_FIXEDLENGTH;
    style |= orientation == Orientation::vertical ? TBS_VERT : TBS_HORZ;
    // TBS_LEFT is TBS_TOP; the thumb points to the marks' side, drawn or not.
    style |= side == TickSide::right ? TBS_RIGHT : TBS_LEFT;
    style |= ticks ? TBS_AUTOTICKS : TBS_NOTICKS;
    HWND bar = win32::create_window(*native, TRACKBAR_CLASSW, nullptr, style, 0,
                                    win32::hwnd(parent), bounds);
    SendMessageW(bar, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(bar, TBM_SETRANGEMAX, FALSE, native->max);
    SendMessageW(bar, TBM_SETLINESIZE, 0, 1);
    SendMessageW(bar, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(bar, TBM_SETTHUMBLENGTH, WPARAM(win32::scale_of(bar).device(thumb_length)), 0);
    if (ticks)
        SendMessageW(bar, TBM_SETTICFREQ, 1, 0);
    SendMessageW(bar, TBM_SETPOS, TRUE, std::clamp(position, 0, native->max));
    // Screen readers hear what the read-out says, when the program says it.
    win32::serve_accessible_value(bar, [this] {
        const int now = this->position();
        return win32::wide(spoken_value ? spoken_value(now) : std::to_string(now));
    });
    attach(std::move(native));
}

int Slider::position() const {
    return int(SendMessageW(win32::hwnd(*this), TBM_GETPOS, 0, 0));
}

int Slider::max() const {
    return static_cast<const SliderNative&>(native()).max;
}

void Slider::set_position(int position) {
    position = std::clamp(position, 0, max());
    if (position == this->position())
        return;
    call_directly([&] {
        SendMessageW(win32::hwnd(*this), TBM_SETPOS, TRUE, position);
        dispatch(on_change);
    });
}

void Slider::set_page_step(int positions) {
    SendMessageW(win32::hwnd(*this), TBM_SETPAGESIZE, 0, std::max(positions, 1));
}

} // namespace duskline::platform
