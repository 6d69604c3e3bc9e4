// A whole darkening run, GO to the result dialog, on a synthetic 6000 x 4000
// picture with the initial lines and strengths, on the offscreen platform:
// with "show progress" ticked and unticked, the first run and the best of the
// following ones, in ns per processed pixel and per picture pixel, with the
// peak memory of the process during the runs. The picture arrives as a paste
// leaves it: the loaded, working and displayed pictures share one buffer, so
// the first run meets fresh memory for its own two.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "application_object.h"
#include "native.h"
#include "pd_form_probe.h"
#include "result_unit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 6000, height = 4000;

QApplication& application() {
    static int argc = 1;
    static char name[] = "duskline_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: it must outlive every window the benchmarks make.
    static QApplication* app = new QApplication(argc, argv);
    duskline::platform::qt::set_up_application("duskline");
    return *app;
}

duskline::Picture synthetic_picture() {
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

// The process's peak resident memory in MiB since the last reset_peak().
double peak_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers the result dialog with "yes" as soon as it is shown, noting when.
class DialogAnswerer : public QObject {
  public:
    Clock::time_point shown;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown = Clock::now();
            auto* dialog = static_cast<QDialog*>(watched);
            QTimer::singleShot(0, [dialog] { dialog->done(Tresult_form::result_yes); });
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_WholeRun(benchmark::State& state) {
    application();
    const bool show_progress = state.range(0) != 0;
    Tpd_form window;
    Tpd_form_probe form(window);
    DialogAnswerer answerer;
    duskline::platform::qt::widget(form.result_form)->installEventFilter(&answerer);

    const duskline::Picture picture = synthetic_picture();
    form.loaded_bitmap = picture;
    form.working_bitmap = picture;
    form.display_image.assign(picture);
    window.show();
    form.FormResize();
    form.show_progress_checkbox.set_checked(show_progress);
    QApplication::processEvents();

    const int start_row = form.start_trackbar.position() * height / form.start_trackbar.max();
    const double processed = double(height - start_row) * width;
    const double pixels = double(width) * height;

    reset_peak();
    double first_ms = 0, best_ms = 1e300;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        form.go_buttonClick();
        const double ms = std::chrono::duration<double, std::milli>(answerer.shown - start).count();
        state.SetIterationTime(ms / 1000);
        if (runs++ == 0)
            first_ms = ms;
        else
            best_ms = std::min(best_ms, ms);
    }
    state.counters["first_run_ms"] = first_ms;
    state.counters["later_run_ms"] = best_ms;
    state.counters["ns_per_processed_px"] = best_ms * 1e6 / processed;
    state.counters["ns_per_picture_px"] = best_ms * 1e6 / pixels;
    state.counters["peak_MiB"] = peak_mib();
    state.counters["picture_MiB"] = pixels * 4 / (1 << 20);
}
BENCHMARK(BM_WholeRun)
    ->ArgNames({"show_progress"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace
