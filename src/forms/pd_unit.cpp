// The main window's life cycle, the fit of the display to the window, and the
// four sliders: the side sliders move the guide lines (and push each other so
// the white line never lies below the black one), the strength sliders their
// read-outs.
#include "pd_unit.h"

#include "checked_int.h"

#include "layout.h"
#include "readouts.h"
#include "strengths.h"

using namespace duskline;

void Tpd_form::FormCreate() {
    // The sample is loaded first: the new client size fits the display to it.
    loaded_bitmap = display_image->picture();
    working_bitmap = display_image->picture();
    display_image->set_accessible_description(picture_description(image_width(), image_height()));

    const Size screen = platform::primary_screen_size();
    const Size client = client_size_for_screen(screen.width, screen.height);
    set_client_width(client.width);
    set_client_height(client.height);
}

void Tpd_form::FormDestroy() {
    loaded_bitmap = Picture();
    working_bitmap = Picture();
}

// Keeps the picture's proportions at the largest size the window allows (unless
// a paste has just chosen the size), then lays the rest out along the display.
void Tpd_form::FormResize() {
    if (!fit_suppressed) {
        const Size client{client_width(), client_height()};
        Size size = fit_display(image_width(), image_height(), client.width, client.height);
        // Beside a narrow display, in the middle of the window, the side
        // sliders could reach down over the captions below it: the display
        // gives up the rows they need.
        int32_t given_up = 0;
        for (int32_t over = sliders_over_row(size, client);
             over > 0 && given_up < duskline::display_margin_height;
             over = sliders_over_row(size, client)) {
            given_up = duskline::add32(given_up, over);
            size = fit_display(image_width(), image_height(), client.width,
                               duskline::sub32(client.height, given_up));
        }
        display_image->resize(size.width, size.height);
    }
    lay_out_along_display();
    fit_suppressed = false;
}

// The side sliders flank the display and the guide lines span it, wherever it
// stands: a display narrower than the controls' row stands in its middle.
void Tpd_form::lay_out_along_display() {
    const Size display{display_image->width(), display_image->height()};
    const Point place = display_place(display, {client_width(), client_height()}, minimum_client);
    display_image->move(place.left, place.top);

    const Point slider = start_slider_place(place);
    start_trackbar->move(slider.left, slider.top);
    finish_trackbar->move(finish_slider_left(display.width, client_width(), place.left),
                          slider.top);

    start_trackbar->resize(start_trackbar->width(), side_slider_height(display.height));
    finish_trackbar->resize(finish_trackbar->width(), start_trackbar->height());

    top_marker_panel->move(place.left, line_top(start_trackbar->position(), start_trackbar->max(),
                                                display.height, place.top));
    top_marker_panel->resize(display.width, top_marker_panel->height());
    bottom_marker_panel->move(
        place.left,
        line_top(finish_trackbar->position(), finish_trackbar->max(), display.height, place.top));
    bottom_marker_panel->resize(display.width, bottom_marker_panel->height());

    show_picture_size(display.width);
}

// The size read-out, and the picture's size for screen readers.
void Tpd_form::show_picture_size(int32_t display_width) {
    size_label->set_text(size_readout(image_width(), image_height(), display_width));
    display_image->set_accessible_description(displayed_picture_description());
    update_preview();
}

void Tpd_form::start_trackbarChange() {
    top_marker_panel->move(top_marker_panel->left(),
                           line_top(start_trackbar->position(), start_trackbar->max(),
                                    display_image->height(), display_image->top()));
    if (start_trackbar->position() > finish_trackbar->position())
        finish_trackbar->set_position(start_trackbar->position());
    update_preview();
}

void Tpd_form::finish_trackbarChange() {
    bottom_marker_panel->move(bottom_marker_panel->left(),
                              line_top(finish_trackbar->position(), finish_trackbar->max(),
                                       display_image->height(), display_image->top()));
    if (finish_trackbar->position() < start_trackbar->position())
        start_trackbar->set_position(finish_trackbar->position());
    update_preview();
}

void Tpd_form::intensity_trackbarChange() {
    darkness_label->set_text(
        strength_readout(intensity_trackbar->position(), neutral_darken_position));
    update_preview();
}

void Tpd_form::colour_trackbarChange() {
    colour_label->set_text(strength_readout(colour_trackbar->position(), neutral_colour_position));
    update_preview();
}

// Closing the window during a run cancels the run (the picture goes back to
// what it was before it) and the program then ends when the run has unwound.
void Tpd_form::FormClose() {
    if (run.busy())
        run.request_cancel();
}
