// What the tests and benchmarks see of the main window: its controls, its
// picture state and its handlers, reached on purpose (Tpd_form names this
// class its friend). Tests drive the controls through the platform interface,
// and as a user does through the test driver (tests/ui).
#pragma once

#include <functional>
#include <ostream>

#include "layout.h"
#include "pd_unit.h"

class Tpd_form_probe {
  public:
    explicit Tpd_form_probe(Tpd_form& window)
        : form(window), display_image(*window.display_image),
          start_trackbar(*window.start_trackbar), finish_trackbar(*window.finish_trackbar),
          intensity_trackbar(*window.intensity_trackbar), restore_button(*window.restore_button),
          copy_button(*window.copy_button), paste_button(*window.paste_button),
          top_marker_panel(*window.top_marker_panel),
          bottom_marker_panel(*window.bottom_marker_panel), help_button(*window.help_button),
          progress_panel(*window.progress_panel), progress_bar(*window.progress_bar),
          colour_trackbar(*window.colour_trackbar), colour_label(*window.colour_label),
          darkness_label(*window.darkness_label), size_label(*window.size_label),
          show_progress_checkbox(*window.show_progress_checkbox), go_button(*window.go_button),
          Label1(*window.Label1), Label2(*window.Label2), Label3(*window.Label3),
          Label4(*window.Label4), Label5(*window.Label5), cancel_button(*window.cancel_button),
          loaded_bitmap(window.loaded_bitmap), working_bitmap(window.working_bitmap),
          fit_suppressed(window.fit_suppressed), pixel_storage(window.pixel_storage),
          result_form(*window.result_form) {}

    Tpd_form& form;
    duskline::platform::DisplayImage& display_image;
    duskline::platform::Slider& start_trackbar;
    duskline::platform::Slider& finish_trackbar;
    duskline::platform::Slider& intensity_trackbar;
    duskline::platform::PushButton& restore_button;
    duskline::platform::PushButton& copy_button;
    duskline::platform::PushButton& paste_button;
    duskline::platform::Panel& top_marker_panel;
    duskline::platform::Panel& bottom_marker_panel;
    duskline::platform::PushButton& help_button;
    duskline::platform::Panel& progress_panel;
    duskline::platform::ProgressBar& progress_bar;
    duskline::platform::Slider& colour_trackbar;
    duskline::platform::Label& colour_label;
    duskline::platform::Label& darkness_label;
    duskline::platform::Label& size_label;
    duskline::platform::CheckBox& show_progress_checkbox;
    duskline::platform::PictureButton& go_button;
    duskline::platform::Label& Label1; // "show progress", the check box's caption
    duskline::platform::Label& Label2;
    duskline::platform::Label& Label3;
    duskline::platform::Label& Label4;
    duskline::platform::Label& Label5;
    duskline::platform::PushButton& cancel_button;

    duskline::Picture& loaded_bitmap;
    duskline::Picture& working_bitmap;
    bool& fit_suppressed;
    duskline::PixelStorage& pixel_storage;
    Tresult_form& result_form;

    int32_t image_width() const { return form.image_width(); }
    int32_t image_height() const { return form.image_height(); }
    // Whether a darkening run is busy (run_state.h).
    bool run_busy() const { return form.run.busy(); }

    void FormResize() { form.FormResize(); }
    void FormDestroy() { form.FormDestroy(); }
    void go_buttonClick() { form.go_buttonClick(); }
    void save_buttonClick() { form.save_buttonClick(); }
    void open_buttonClick() { form.open_buttonClick(); }
    void copy_command_menuClick() { form.copy_command_menuClick(); }
    void live_previewClick() { form.live_previewClick(); }
    bool live_preview_checked() const { return form.picture_menu->checked(form.live_preview_item); }
    // Whether the live preview has shown the frame of the last setting asked
    // for (or has none to show).
    bool live_preview_settled() const { return !form.live_preview || form.live_preview->idle(); }
    void FormDrop(const std::function<duskline::Picture()>& read_dropped) {
        form.FormDrop(read_dropped);
    }
};

// A control's size and place, for comparisons.
inline duskline::Size size_of(const duskline::platform::Control& control) {
    return {control.width(), control.height()};
}
inline duskline::Point place_of(const duskline::platform::Control& control) {
    return {control.left(), control.top()};
}

namespace duskline {
inline std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << " x " << size.height;
}
inline std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.left << ", " << point.top << ")";
}
namespace platform {
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ") " << r.width << " x " << r.height;
}
} // namespace platform
} // namespace duskline
