// The live preview as a user drives it, in a real X server through XTEST: a
// 6000 x 4000 picture fitted to a 1650 x 1100 display, the preview on; the
// black line's slider dragged across its range in 60 motion steps, then the
// black line itself dragged on the picture. For each motion, the time from
// the event sent to the display's repaint of the frame of that setting
// finished (p50, p95), and beside it the compute of a frame alone and the
// repaint of one alone. make bench runs it in Xvfb at 100 % and at 200 %.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <benchmark/benchmark.h>

#include "application_object.h"
#include "display_sampling.h"
#include "native.h"
#include "pd_form_probe.h"
#include "preview_frame.h"
#include "x87_precision.h"
#include "xtest_pointer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 6000, height = 4000;
constexpr int motion_steps = 60;

QApplication& application() {
    static int argc = 1;
    static char name[] = "duskline_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    duskline::platform::qt::set_up_application("duskline");
    return *app;
}

duskline::Picture noisy_picture() {
    duskline::Picture picture(width, height);
    uint32_t x = 12345;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = picture.mutable_row(y);
        for (int i = 0; i < width; ++i) {
            x = x * 1664525u + 1013904223u;
            row[i] = x >> 8;
        }
    }
    return picture;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Where a point of the widget lies on the X screen, in its own pixels.
QPoint on_screen(const QWidget* widget, QPointF point) {
    const QPointF global = widget->mapToGlobal(point);
    const qreal scale = widget->devicePixelRatioF();
    return QPoint(int(global.x() * scale), int(global.y() * scale));
}

// The slider's thumb, in the slider's coordinates.
QPoint thumb_centre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // As QSlider has it: a vertical slider's minimum is at the bottom
    // unless its appearance is inverted.
    option.upsideDown = slider->orientation() == Qt::Horizontal ? slider->invertedAppearance()
                                                                : !slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Lets events through until changed() says the motion has arrived and the
// preview has shown the frame of the setting it made; the time since start.
template <typename Changed>
double until_shown(Tpd_form_probe& form, Clock::time_point start, Changed changed) {
    const auto give_up = start + std::chrono::seconds(5);
    while (Clock::now() < give_up) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (changed() && form.live_preview_settled())
            return ms_since(start);
    }
    return -1;
}

struct Motion {
    XTestPointer& pointer;
    void move_to(QPoint at) { pointer.move_to(at.x(), at.y()); }
    void button(bool down) { pointer.left_button(down); }
};

void BM_LivePreviewDrag(benchmark::State& state) {
    application();
    if (QGuiApplication::platformName() != "xcb") {
        state.SkipWithError("needs an X server (make bench runs it in Xvfb)");
        return;
    }
    XTestPointer pointer;
    if (!pointer.ok()) {
        state.SkipWithError("no X display");
        return;
    }
    Motion motion{pointer};

    Tpd_form window;
    Tpd_form_probe form(window);
    const duskline::Picture picture = noisy_picture();
    form.loaded_bitmap = picture;
    form.working_bitmap = picture;
    form.display_image.assign(picture);
    window.show();
    window.set_client_width(1650 + 60);
    window.set_client_height(1100 + 90);
    form.FormResize();
    duskline::platform::qt::widget(window)->move(0, 0); // all of it on the screen
    QApplication::processEvents();
    form.live_previewClick();

    auto* slider = static_cast<QSlider*>(duskline::platform::qt::widget(form.finish_trackbar));
    QWidget* display = duskline::platform::qt::widget(form.display_image);
    std::vector<double> slider_ms, line_ms;
    for (auto _ : state) {
        // The slider, from the top of its range to the bottom.
        form.finish_trackbar.set_position(0);
        until_shown(form, Clock::now(), [] { return true; });
        const QPoint thumb = thumb_centre(slider);
        const QPoint top = on_screen(slider, thumb);
        const int travel =
            on_screen(slider, QPointF(thumb.x(), slider->height() - thumb.y())).y() - top.y();
        motion.move_to(top);
        motion.button(true);
        for (int step = 1; step <= motion_steps; ++step) {
            const int before = form.finish_trackbar.position();
            const auto start = Clock::now();
            motion.move_to(top + QPoint(0, travel * step / motion_steps));
            const double ms =
                until_shown(form, start, [&] { return form.finish_trackbar.position() != before; });
            if (ms >= 0)
                slider_ms.push_back(ms);
        }
        motion.button(false);
        until_shown(form, Clock::now(), [] { return true; });

        // The black line on the picture, from the bottom up to the top.
        const int line_y = form.bottom_marker_panel.top() - form.display_image.top() + 1;
        const QPoint grab = on_screen(display, QPointF(display->width() / 2.0, line_y + 0.5));
        const int rise = grab.y() - on_screen(display, QPointF(0, 0)).y();
        motion.move_to(grab);
        motion.button(true);
        for (int step = 1; step <= motion_steps; ++step) {
            const int before = form.bottom_marker_panel.top();
            const auto start = Clock::now();
            motion.move_to(grab - QPoint(0, rise * step / motion_steps));
            const double ms =
                until_shown(form, start, [&] { return form.bottom_marker_panel.top() != before; });
            if (ms >= 0)
                line_ms.push_back(ms);
        }
        motion.button(false);
        until_shown(form, Clock::now(), [] { return true; });
    }

    // A frame's compute alone (on this thread) and its repaint alone.
    const duskline::platform::Rect device = form.display_image.device_size();
    duskline::PreviewSetting setting;
    setting.width = device.width;
    setting.height = device.height;
    setting.start_row = device.height / 3;
    setting.finish_row = device.height * 2 / 3;
    setting.darken_amount = 64;
    setting.colour_factor = -1.0L / 3;
    duskline::PreviewFrame frame;
    frame.reshape(device.width, device.height);
    const std::vector<int32_t> columns = duskline::source_columns(picture.width(), device.width);
    std::vector<double> compute_ms, repaint_ms;
    {
        const duskline::ExtendedPrecisionScope extended_precision;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            for (int32_t y = 0; y < device.height; ++y)
                duskline::render_preview_row(picture, columns, setting, frame, y);
            compute_ms.push_back(ms_since(start));
        }
    }
    form.live_previewClick(); // off: the frames below are the only ones shown
    duskline::PreviewFrame other = frame;
    form.display_image.show_preview(std::move(frame));
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        other = form.display_image.show_preview(std::move(other)); // the other one, repainted
        repaint_ms.push_back(ms_since(start));
    }
    form.display_image.hide_preview();

    state.counters["scale"] = display->devicePixelRatioF();
    state.counters["display_w"] = display->width();
    state.counters["display_h"] = display->height();
    state.counters["slider_p50_ms"] = percentile(slider_ms, 0.5);
    state.counters["slider_p95_ms"] = percentile(slider_ms, 0.95);
    state.counters["line_p50_ms"] = percentile(line_ms, 0.5);
    state.counters["line_p95_ms"] = percentile(line_ms, 0.95);
    state.counters["motions"] = double(slider_ms.size() + line_ms.size());
    state.counters["compute_p50_ms"] = percentile(compute_ms, 0.5);
    state.counters["repaint_p50_ms"] = percentile(repaint_ms, 0.5);
}
BENCHMARK(BM_LivePreviewDrag)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
