// Pictures in through the clipboard, a drop or a file named at start, out
// through the clipboard; back to the picture as last loaded; the help page.
#include "pd_unit.h"

#include <exception>

#include "checked_int.h"
#include "clipboard.h"
#include "events.h"
#include "file_dialogs.h"
#include "help_browser.h"
#include "layout.h"
#include "message_box.h"
#include "off_ui_thread.h"
#include "picture_file.h"
#include "picture_save.h"
#include "pixel_storage.h"
#include "readouts.h"
#include "run_settings.h"
#include "wait_cursor.h"

using namespace duskline;
using duskline::platform::ShowMessage;

#ifndef DUSKLINE_HELP_URL
#define DUSKLINE_HELP_URL "https://www.pellamar.example/companion/image_duskline.php"
#endif

const std::string help_url = DUSKLINE_HELP_URL;

// Takes a new picture from the clipboard.
void Tpd_form::paste_buttonClick() {
    if (run.busy())
        return;
    if (!platform::clipboard_has_picture()) {
        ShowMessage("error: no image has been copied for pasting here");
        return;
    }
    // The clipboard is read here; copied files only where the picture loads.
    std::function<Picture()> read;
    {
        const platform::WaitCursor waiting;
        try {
            read = platform::clipboard_picture_reader();
        } catch (const platform::PictureOutOfMemory& short_of) {
            ShowMessage(out_of_memory_message("paste", short_of.width, short_of.height));
            return;
        }
    }
    take_picture(read, "paste");
}

// A picture, or files' addresses, dropped on the window: a paste without
// the clipboard. The window refuses drops during a run; one that came before
// the run began is read after it, and finds the window busy.
void Tpd_form::FormDrop(const std::function<Picture()>& read_dropped) {
    if (run.busy())
        return;
    take_picture(read_dropped, "paste");
}

void Tpd_form::open_picture_file(const std::string& path) {
    platform::dispatch([&] { FormOpenFile(path); });
}

void Tpd_form::FormOpenFile(const std::string& path) {
    if (run.busy())
        return;
    if (take_picture([&] { return platform::read_picture_file(path); }, "open"))
        suggested_save_name = platform::darkened_file_name(path);
}

// "open image..." in the picture's menu: a file chosen in the desktop's dialog.
void Tpd_form::open_buttonClick() {
    if (run.busy())
        return;
    if (const std::optional<std::string> path = platform::ask_which_picture_to_open())
        FormOpenFile(*path);
}

// The picture that read gives becomes the picture as last loaded, shown at
// the largest size with its proportions inside the previous display; the
// window is then sized to the display plus its margins, or to what its
// controls need where the picture is narrower or lower than that.
//
// All or nothing: the picture is read and decoded once, before anything
// changes, so a picture that cannot be read, is too large or finds no memory
// leaves the pictures, sizes, display and window as they were.
//
// A large file takes seconds to read and decode, so that is done on a thread
// of its own while the window goes on answering (it repaints and moves, and
// the busy rule refuses what would read or replace the picture meanwhile).
bool Tpd_form::take_picture(const std::function<Picture()>& read, const std::string& action) {
    Picture pasted;
    std::exception_ptr failure;
    {
        const platform::WaitCursor waiting;
        run.begin_loading();
        try {
            platform::run_off_ui_thread([&] { pasted = read(); });
        } catch (...) {
            failure = std::current_exception();
        }
        run.end();
    }
    // The window was closed while the picture loaded: there is no one to
    // show it, or why there is none, to.
    if (!visible() && run.cancel_requested())
        return false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const platform::PictureOutOfMemory& short_of) {
            ShowMessage(out_of_memory_message(action, short_of.width, short_of.height));
            return false;
        }
    }

    // The loaded and the working picture share the pixels until a run writes.
    loaded_bitmap = pasted;
    working_bitmap = pasted;
    // A run of this picture will want buffers of its size.
    pixel_storage.prepare(size_t(image_width()) * size_t(image_height()), buffers_a_run_takes());

    const Size size = fit_into_display(image_width(), image_height(), display_image->width(),
                                       display_image->height());
    display_image->resize(size.width, size.height);

    display_image->assign(working_bitmap);
    display_image->repaint();

    // The resize that the next setting causes lays out along this size
    // instead of fitting again.
    const Size display{display_image->width(), display_image->height()};
    Size client = client_size_for_display(display, minimum_client);
    // Room below a narrow display for the side sliders beside it to end
    // above the captions of the row.
    client.height = duskline::add32(client.height, sliders_over_row(display, client));
    const Size before{client_width(), client_height()};
    fit_suppressed = true;
    set_client_width(client.width);
    set_client_height(client.height);
    // A window already at its smallest runs no resize, yet the display
    // within it has a new size to lay out along.
    if (Size{client_width(), client_height()} == before)
        lay_out_along_display();

    show_picture_size(display_image->width());
    update_preview();
    return true;
}

// Throws away every darkening run since the last load.
void Tpd_form::restore_buttonClick() {
    if (run.busy())
        return;
    display_image->assign(loaded_bitmap);
    working_bitmap = loaded_bitmap;
    display_image->repaint();
    update_preview();
}

// The clipboard as the copy messages name it: Windows users know it by that
// name, anywhere else it is just the clipboard.
#ifdef _WIN32
#define DUSKLINE_CLIPBOARD "the Windows clipboard"
#else
#define DUSKLINE_CLIPBOARD "the clipboard"
#endif

// Puts the displayed picture on the clipboard at full size. During a run the
// display may show rows half done, which no one has judged yet.
void Tpd_form::copy_buttonClick() {
    if (run.busy())
        return;
    try {
        platform::write_clipboard_picture(display_image->picture());
    } catch (const std::bad_alloc&) {
        const Picture& shown = display_image->picture();
        ShowMessage(out_of_memory_message("copy", shown.width(), shown.height()));
        return;
    } catch (...) {
        ShowMessage("error: unable to copy this image to " DUSKLINE_CLIPBOARD);
        return;
    }
    ShowMessage("The image has been copied to " DUSKLINE_CLIPBOARD ".\r\r"
                "It can now be pasted into any image editor program.");
}

// The sliders' settings as the command that darkens a whole shoot with them.
void Tpd_form::copy_command_menuClick() {
    const std::string command =
        settings_command({start_trackbar->position(), finish_trackbar->position(),
                          intensity_trackbar->position(), colour_trackbar->position()});
    try {
        platform::write_clipboard_text(command);
    } catch (...) {
        ShowMessage("error: unable to copy the settings to " DUSKLINE_CLIPBOARD);
        return;
    }
    ShowMessage("The settings have been copied to " DUSKLINE_CLIPBOARD " as a command:\r\r" +
                command);
}

void Tpd_form::help_buttonClick() {
    if (!platform::open_in_browser(help_url))
        ShowMessage(
            "error: unable to open your browser window and connect to the Pellamar web site");
}
