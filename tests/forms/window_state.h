// What a step that fails must leave as it was, and a check that the window
// works afterwards: for the tests of memory running out.
#pragma once

#include <cstdint>
#include <string>

#include "main_window_fixture.h"

// What a step that fails must leave as it was.
struct WindowState {
    duskline::Picture loaded, working, shown;
    int32_t image_width = 0, image_height = 0;
    duskline::Size display{};
    int client_width = 0, client_height = 0;
    std::string size_readout;

    static WindowState of(Tpd_form_probe& w) {
        return {w.loaded_bitmap,       w.working_bitmap,       w.display_image.picture(),
                w.image_width(),       w.image_height(),       size_of(w.display_image),
                w.form.client_width(), w.form.client_height(), w.size_label.text()};
    }
};

// The window is as before, with no run, no progress and no wait cursor.
void expect_unchanged(const WindowState& before, Tpd_form_probe& w);

// A paste, a run kept and copied, each as if nothing had happened before.
void expect_window_works(Tpd_form_probe& w, ModalWatch& modals);
