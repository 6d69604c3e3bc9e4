// A whole darkening run, GO to the result dialog, on a synthetic 6000 x 4000
// picture with the initial lines and strengths, on the offscreen platform:
// with "show progress" ticked and unticked, the first run and the best of the
// following ones, in ns per processed pixel and per picture pixel, with the
// peak memory of the process during the runs. The picture arrives as a paste
// leaves it: the loaded, working and displayed pictures share one buffer, so
// the first run meets fresh memory for its own two. Then the runs a user
// takes after a paste, an undo and a result kept, each a while after the
// last. And the display's repaint of that picture, on the screen given.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QThread>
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

// The page faults the calling thread has taken so far.
long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Answers the result dialog as soon as it is shown ("yes" unless told),
// noting when and the page faults taken until then.
class DialogAnswerer : public QObject {
  public:
    int answer = Tresult_form::result_yes;
    Clock::time_point shown;
    long faults_when_shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown = Clock::now();
            faults_when_shown = page_faults();
            auto* dialog = static_cast<QDialog*>(watched);
            QTimer::singleShot(0, [dialog, answer = answer] { dialog->done(answer); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The window shown with the synthetic picture as a paste leaves it, fitted.
void show_with_synthetic_picture(Tpd_form& window, Tpd_form_probe& form) {
    const duskline::Picture picture = synthetic_picture();
    form.loaded_bitmap = picture;
    form.working_bitmap = picture;
    form.display_image.assign(picture);
    window.show();
    form.FormResize();
}

void BM_WholeRun(benchmark::State& state) {
    application();
    const bool show_progress = state.range(0) != 0;
    Tpd_form window;
    Tpd_form_probe form(window);
    DialogAnswerer answerer;
    duskline::platform::qt::widget(form.result_form)->installEventFilter(&answerer);

    show_with_synthetic_picture(window, form);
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

// The runs a user takes on one picture just pasted, each a while after the
// last (the user looks, and sets the lines): after the paste, after "no  -
// undo", after "yes" and after "yes" again. For each, GO to the result dialog
// (the best of the iterations) and the page faults the user-interface thread
// takes on the way (the most of them): memory written for the first time
// shows there, however busy the machine.
void BM_RunAfterEachAnswer(benchmark::State& state) {
    application();
    const duskline::Picture picture = synthetic_picture();
    const struct {
        const char* after;
        int answer; // to this run's dialog
    } runs[] = {{"paste", Tresult_form::result_undo},
                {"no", Tresult_form::result_yes},
                {"yes", Tresult_form::result_yes},
                {"yes_again", Tresult_form::result_undo}};
    std::vector<double> best_ms(std::size(runs), 1e300);
    std::vector<long> most_faults(std::size(runs), 0);
    for (auto _ : state) {
        Tpd_form window;
        Tpd_form_probe form(window);
        DialogAnswerer answerer;
        duskline::platform::qt::widget(form.result_form)->installEventFilter(&answerer);
        form.loaded_bitmap = picture;
        form.working_bitmap = picture;
        form.display_image.assign(picture);
        form.pixel_storage.prepare(size_t(width) * height, 2); // as a paste does
        window.show();
        form.FormResize();
        QApplication::processEvents();
        double total_ms = 0;
        for (size_t i = 0; i < std::size(runs); ++i) {
            QThread::msleep(500);
            answerer.answer = runs[i].answer;
            const long faults = page_faults();
            const auto start = Clock::now();
            form.go_buttonClick();
            const double ms =
                std::chrono::duration<double, std::milli>(answerer.shown - start).count();
            total_ms += ms;
            best_ms[i] = std::min(best_ms[i], ms);
            most_faults[i] = std::max(most_faults[i], answerer.faults_when_shown - faults);
        }
        state.SetIterationTime(total_ms / 1000);
    }
    for (size_t i = 0; i < std::size(runs); ++i) {
        state.counters[std::string("after_") + runs[i].after + "_ms"] = best_ms[i];
        state.counters[std::string("after_") + runs[i].after + "_faults"] = double(most_faults[i]);
    }
}
BENCHMARK(BM_RunAfterEachAnswer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The display painting all of a 6000 x 4000 picture at its fitted size, as
// a fit and the refresh after a run do, on the screen the process has: make
// bench runs it in Xvfb on a 1280 x 800 screen at 100 % and on a 2560 x 1600
// one at 200 % (the same layout, four times the device pixels).
void BM_DisplayRepaint(benchmark::State& state) {
    application();
    Tpd_form window;
    Tpd_form_probe form(window);
    show_with_synthetic_picture(window, form);
    QApplication::processEvents();
    for (auto _ : state)
        form.display_image.repaint();
    const QWidget* display = duskline::platform::qt::widget(form.display_image);
    const double scale = display->devicePixelRatioF();
    state.counters["scale"] = scale;
    state.counters["display_w"] = display->width();
    state.counters["display_h"] = display->height();
    state.counters["device_Mpx"] = display->width() * scale * display->height() * scale / 1e6;
}
BENCHMARK(BM_DisplayRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
