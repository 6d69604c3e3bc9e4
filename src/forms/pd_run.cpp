// The darkening run behind the GO button: from the white line down, every
// pixel is transformed in place, row by row, with progress, a cancel button
// and, at the end, the result dialog that keeps, undoes or copies the result.
//
// Everything happens on the user-interface thread inside the click handler;
// pending events are handled once before the first row and once after every
// row, which is the only time the cancel button (or anything else) can act.
// The run's state (run_state.h) says what each phase shows, and holds the
// busy rule: during those passes GO, paste, restore and copy do nothing, so
// the picture, its size and the run's rows stay as the run found them, and
// no half-done picture leaves the program.
#include "pd_unit.h"

#include <chrono>
#include <new>

#include "checked_int.h"
#include "darkening_run.h"
#include "events.h"
#include "layout.h"
#include "message_box.h"
#include "readouts.h"
#include "result_unit.h"
#include "strengths.h"

using namespace duskline;
using duskline::platform::ShowMessage;

namespace {

// The time between two frames of a screen of this refresh rate: a run shows
// its progress no more often than that.
std::chrono::steady_clock::duration frame_interval(double refresh_rate) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1 / refresh_rate));
}

// Runs a clean-up however the scope is left.
template <typename F> class Finally {
  public:
    explicit Finally(F f) : f_(f) {}
    ~Finally() { f_(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

  private:
    F f_;
};

} // namespace

void Tpd_form::go_buttonClick() {
    if (run.busy())
        return;

    if (intensity_trackbar->position() == neutral_darken_position &&
        colour_trackbar->position() == neutral_colour_position) {
        ShowMessage("The sliders for darken and colour are both set to zero.\r\r"
                    "There will be no change to the image.");
        return;
    }

    const int32_t picture_height = working_bitmap.height();
    const int32_t start_row =
        position_to_row(start_trackbar->position(), picture_height, start_trackbar->max());
    const int32_t finish_row =
        position_to_row(finish_trackbar->position(), picture_height, finish_trackbar->max());
    if (start_row > finish_row) {
        ShowMessage("error: white line is below black line");
        return;
    }

    const extended darken_amount =
        darken_amount_from(intensity_trackbar->position(), intensity_trackbar->max());
    const extended colour_factor =
        colour_factor_from(colour_trackbar->position(), colour_trackbar->max());

    const int32_t width = working_bitmap.width();
    const int32_t height = working_bitmap.height();
    progress_bar->set_value(0);
    progress_bar->set_maximum(add32(sub32(height, start_row), 1));

    // The snapshot for cancel and undo shares the pixels until the first row
    // is written. From here on the run always cleans up, however it ends. A
    // run that fails also takes its progress bar and cancel button away: they
    // would be dead.
    // The display shows the run, not the preview, until it has ended.
    run.begin(working_bitmap, frame_interval(refresh_rate()));
    hide_preview(false);
    show_panels_of(RunPhase::running);
    display_image->set_wait_cursor(true);
    const Finally clean_up([this] {
        run.end();
        show_panels_of(RunPhase::idle);
        display_image->set_wait_cursor(false);
        // What the next GO would do to the picture as the run left it; a
        // preview that cannot be had leaves the display as the run left it.
        try {
            update_preview();
        } catch (...) {
        }
    });
    auto cancel = [&] {
        show_panels_of(RunPhase::idle);
        working_bitmap = run.undo_bitmap();
        refresh_display();
    };

    // During the run the display and the progress bar are brought up to date
    // at most once a frame, and after the last row: the display copies just
    // the rows written since its last update (all rows, if it did not share
    // the picture when the run began) and repaints the screen rows that show
    // them.
    const bool show_progress = show_progress_checkbox->checked();
    int32_t display_synced_to =
        display_image->picture().shares_storage_with(working_bitmap) ? start_row : 0;
    const int32_t rows = sub32(height, start_row);

    // Once before the first row and after every row, pending messages go
    // through: the only moment cancel can be clicked, so the run tests it
    // right there, before another pixel is written.
    auto between_rows = [&](int32_t rows_done) {
        if (run.pacing().due(rows_done, rows, std::chrono::steady_clock::now())) {
            const int32_t done_to = add32(start_row, rows_done);
            if (show_progress) {
                refresh_display_rows(display_synced_to, done_to - display_synced_to);
                display_synced_to = done_to;
            }
            // The bar redraws itself at once when its fill moves.
            progress_bar->set_value(rows_done - 1);
        }
        platform::process_messages_while_working();
        return !run.cancel_requested();
    };
    try {
        if (darken_from_white_line(working_bitmap, start_row, finish_row, darken_amount,
                                   colour_factor, between_rows) == RunEnd::stopped) {
            cancel();
            return;
        }
    } catch (const std::bad_alloc&) {
        // No memory for the run's own copy of the picture or the display's:
        // the run is undone as a cancel would.
        cancel();
        ShowMessage(out_of_memory_message("darken", width, height));
        return;
    }

    // The window was closed while the last row's events were handled.
    if (!visible() && run.cancel_requested()) {
        cancel();
        return;
    }

    refresh_display();
    display_image->set_wait_cursor(false);
    run.enter(RunPhase::asking);
    show_panels_of(RunPhase::asking);

    const platform::Rect frame = frame_bounds();
    const Point place = result_dialog_position(frame.left, frame.top, frame.width, frame.height);
    result_form->move(place.left, place.top);

    const int answer = result_form->ShowModal();
    run.enter(RunPhase::answered);
    if (answer == Tresult_form::result_yes || answer == Tresult_form::result_yes_copy) {
        // No undo now: the snapshot's buffer comes back, unless the picture
        // as last loaded holds it too.
        run.forget_undo();
    } else {
        // "no  -  undo", or the dialog closed any other way.
        working_bitmap = run.undo_bitmap();
        refresh_display();
    }
    // The next run wants its buffers again. Those that came back serve it
    // (after an undo, all of them); the rest are made ready while the user
    // looks, or reads the message of the copy.
    pixel_storage.prepare(size_t(width) * size_t(height), buffers_a_run_takes());
    if (answer == Tresult_form::result_yes_copy)
        copy_button->click_from_program();
}

// A run takes a buffer for its own copy of the picture (its snapshot for undo
// keeps the one it starts from) and, when the display shows the rows as they
// are done, one for the display's copy.
size_t Tpd_form::buffers_a_run_takes() const {
    return show_progress_checkbox->checked() ? 2 : 1;
}

void Tpd_form::cancel_buttonClick() {
    run.request_cancel();
}

// The progress panel is shown and hidden before its cancel button, the white
// guide line before the black one.
void Tpd_form::show_panels_of(RunPhase phase) {
    const PanelsShown shown = panels_shown(phase);
    auto show_if = [](platform::Control& control, bool show) {
        show ? control.show() : control.hide();
    };
    show_if(*progress_panel, shown.progress);
    show_if(*cancel_button, shown.progress);
    show_if(*top_marker_panel, shown.guide_lines);
    show_if(*bottom_marker_panel, shown.guide_lines);
}

void Tpd_form::refresh_display_rows(int32_t first, int32_t count) {
    display_image->assign_rows(working_bitmap, first, count);
    display_image->repaint_rows(first, count);
}

void Tpd_form::refresh_display() {
    display_image->assign(working_bitmap);
    display_image->repaint();
}
