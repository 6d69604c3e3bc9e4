// The darkening run behind the GO button: from the white line down, every
// pixel is transformed in place, row by row, with progress, a cancel button
// and, at the end, the result dialog that keeps, undoes or copies the result.
//
// Everything happens on the user-interface thread inside the click handler;
// pending events are handled once before the first row and once after every
// row, which is the only time the cancel button (or anything else) can act.
// During those passes GO, paste and restore do nothing, so the picture, its
// size and the run's rows stay as the run found them.
#include "pd_unit.h"

#include <algorithm>

#include "checked_int.h"
#include "events.h"
#include "layout.h"
#include "result_unit.h"
#include "row_kernel.h"
#include "strengths.h"

using namespace duskline;
using duskline::platform::ShowMessage;

namespace {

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

void Tpd_form::go_buttonClick(QObject* /*sender*/) {
    if (run_active_)
        return;

    if (intensity_trackbar->position() == neutral_darken_position &&
        colour_trackbar->position() == neutral_colour_position) {
        ShowMessage("The sliders for darken and colour are both set to zero.\r\r"
                    "There will be no change to the image.");
        return;
    }

    const int32_t picture_height = working_bitmap->height();
    const int32_t start_row =
        position_to_row(start_trackbar->position(), picture_height, start_trackbar->max());
    const int32_t finish_row =
        position_to_row(finish_trackbar->position(), picture_height, finish_trackbar->max());
    if (start_row > finish_row) {
        ShowMessage("error: white line is below black line");
        return;
    }

    // The snapshot for cancel and undo; it shares the pixels until the first
    // row is written.
    const Picture undo_bitmap = *working_bitmap;

    const extended darken_amount =
        darken_amount_from(intensity_trackbar->position(), intensity_trackbar->max());
    const extended colour_factor =
        colour_factor_from(colour_trackbar->position(), colour_trackbar->max());

    const int32_t width = working_bitmap->width();
    const int32_t height = working_bitmap->height();
    progress_bar->setValue(0);
    progress_bar->setMaximum(add32(sub32(height, start_row), 1));
    progress_panel->show();
    cancel_button->show();
    display_image->setCursor(Qt::WaitCursor);
    cancel_requested = false;

    // From here on the run always cleans up, however it ends. A run that fails
    // also takes its progress bar and cancel button away: they would be dead.
    run_active_ = true;
    const Finally clean_up([this] {
        run_active_ = false;
        progress_panel->hide();
        cancel_button->hide();
        top_marker_panel->show();
        bottom_marker_panel->show();
        display_image->unsetCursor();
    });
    auto cancel = [&] {
        progress_panel->hide();
        cancel_button->hide();
        *working_bitmap = undo_bitmap;
        refresh_display();
    };

    platform::process_messages();

    // The display is refreshed row by row: only the rows written since the
    // last refresh differ from what it holds (all rows, if it did not share
    // the picture when the run began).
    int32_t display_synced_to =
        display_image->picture().shares_storage_with(*working_bitmap) ? start_row : 0;

    const int32_t last_row = sub32(height, 1);
    const int32_t ramp_length = sub32(finish_row, start_row);
    for (int32_t row = start_row; row <= last_row; ++row) {
        const int32_t row_offset = sub32(row, start_row);
        const int32_t columns =
            row < working_bitmap->height() ? std::min(width, working_bitmap->width()) : 0;
        if (columns > 0) {
            uint32_t* pixels = working_bitmap->mutable_row(row);
            // Cancel can only have been clicked in the last message pass, so
            // testing after the row's first pixel is testing after every pixel.
            darken_row(pixels, 1, row_offset, ramp_length, darken_amount, colour_factor);
            if (cancel_requested) {
                cancel();
                return;
            }
            darken_row(pixels + 1, columns - 1, row_offset, ramp_length, darken_amount,
                       colour_factor);
        }

        if (show_progress_checkbox->isChecked()) {
            refresh_display_rows(display_synced_to, row + 1 - display_synced_to);
            display_synced_to = row + 1;
        }
        // The bar redraws itself at once whenever its fill moves; nothing
        // else on the progress panel changes between rows.
        progress_bar->setValue(sub32(row, start_row));
        platform::process_messages();
    }

    // The window was closed while the last row's events were handled.
    if (!isVisible() && cancel_requested) {
        cancel();
        return;
    }

    refresh_display();
    display_image->unsetCursor();
    progress_panel->hide();
    cancel_button->hide();
    top_marker_panel->hide();
    bottom_marker_panel->hide();

    const QRect frame = frameGeometry();
    const Point place = result_dialog_position(frame.x(), frame.y(), frame.width(), frame.height());
    result_form->move(place.left, place.top);

    switch (result_form->ShowModal()) {
    case Tresult_form::result_yes:
        break;
    case Tresult_form::result_yes_copy:
        copy_button->click_from_program();
        break;
    default: // "no  -  undo", or the dialog closed any other way
        *working_bitmap = undo_bitmap;
        refresh_display();
        break;
    }
    top_marker_panel->show();
    bottom_marker_panel->show();
}

void Tpd_form::cancel_buttonClick(QObject* /*sender*/) { cancel_requested = true; }

void Tpd_form::refresh_display_rows(int32_t first, int32_t count) {
    display_image->assign_rows(*working_bitmap, first, count);
    display_image->repaint_rows(first, count);
}

void Tpd_form::refresh_display() {
    display_image->assign(*working_bitmap);
    display_image->repaint();
}
