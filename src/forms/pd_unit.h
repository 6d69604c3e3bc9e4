// The main window: the picture display with its two guide lines and side
// sliders, the darken and colour sliders, and the row of buttons below.
//
// All behaviour lives in the event handlers below, on the one user-interface
// thread; the window owns the picture state they share. Each handler is named
// after its control and event (go_buttonClick: a click on go_button), the
// vocabulary the program and its tests share. The window speaks to the
// platform interface (src/platform) alone, never to a toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context_menu.h"
#include "controls.h"
#include "display_image.h"
#include "form.h"
#include "layout.h"
#include "live_preview.h"
#include "picture.h"
#include "picture_button.h"
#include "pixel_storage.h"
#include "result_unit.h"
#include "run_state.h"
#include "slider.h"

class Tpd_form : public duskline::platform::Form {
  public:
    // Creates every control in its designed state, then runs FormCreate.
    Tpd_form();
    // Runs FormDestroy, then the controls are released.
    ~Tpd_form() override;

    // Takes the picture in the file at path as a paste takes the clipboard's
    // (a file named when the program starts), as an event of its own: a file
    // that gives none leaves the window as it was, and the error box says why.
    void open_picture_file(const std::string& path);

  private:
    // The window's tests and benchmarks reach its controls, state and
    // handlers through this class of theirs (tests/forms/pd_form_probe.h).
    friend class Tpd_form_probe;

    void create_controls();
    void connect_handlers();

    // The event handlers.
    void FormCreate();
    void FormResize();
    void start_trackbarChange();
    void finish_trackbarChange();
    void paste_buttonClick();
    void FormDrop(const std::function<duskline::Picture()>& read_dropped);
    void FormOpenFile(const std::string& path);
    void FormDestroy();
    void copy_buttonClick();
    void go_buttonClick();
    void intensity_trackbarChange();
    void colour_trackbarChange();
    void restore_buttonClick();
    void cancel_buttonClick();
    void help_buttonClick();
    void FormClose();
    // The commands of the picture's menu (and their keys) that have no
    // button of their own.
    void open_buttonClick();
    void save_buttonClick();
    void copy_command_menuClick();
    // "live preview" in the picture's menu (Ctrl+L): on or off.
    void live_previewClick();
    // A guide line dragged on the picture: taken at display row y, moved to
    // y, let go.
    void display_imageGrab(int32_t y);
    void display_imageDrag(int32_t y);
    void display_imageRelease();

    // Places the display, the side sliders and the guide lines along the
    // display's size, and writes the size read-out.
    void lay_out_along_display();
    // The rows by which the side sliders beside a display of this size, in a
    // client area of this size, would cover the captions of the row below.
    int32_t sliders_over_row(duskline::Size display, duskline::Size client) const;
    // Shows and hides the panels as the run's phase has them (run_state.h).
    void show_panels_of(RunPhase phase);
    // Makes the picture that read gives the loaded one, all or nothing, as
    // paste does; action names it in the message when memory runs out.
    // Whether it was taken.
    bool take_picture(const std::function<duskline::Picture()>& read, const std::string& action);
    // Brings the display up to date with rows first .. first + count - 1 of
    // working_bitmap, the only rows that differ from what it holds, and
    // repaints them at once.
    void refresh_display_rows(int32_t first, int32_t count);
    // Brings the whole display up to date and repaints it at once.
    void refresh_display();
    // Writes the size read-out for a display of that width.
    void show_picture_size(int32_t display_width);
    // Names the controls for screen readers and gives the sliders the values
    // their read-outs and lines show.
    void name_for_screen_readers();
    // Asks for a frame of the live preview for the picture, lines and
    // strengths as they are now, while the preview is on and no run is busy.
    void update_preview();
    // Shows the display's own picture again; the worker keeps its buffers
    // for the next frame unless release_buffers.
    void hide_preview(bool release_buffers);
    // The picture's size for screen readers, and whether the preview shows.
    std::string displayed_picture_description() const;
    enum class GuideLine { none, white, black };
    // The guide line a press at display row y takes, if any.
    GuideLine guide_line_at(int32_t y) const;
    // How many picture buffers the next run will take.
    size_t buffers_a_run_takes() const;

    // The controls, in the order the window declares them.
    std::unique_ptr<duskline::platform::DisplayImage> display_image;
    std::unique_ptr<duskline::platform::Slider> start_trackbar;
    std::unique_ptr<duskline::platform::Slider> finish_trackbar;
    std::unique_ptr<duskline::platform::Slider> intensity_trackbar;
    std::unique_ptr<duskline::platform::PushButton> restore_button;
    std::unique_ptr<duskline::platform::PushButton> copy_button;
    std::unique_ptr<duskline::platform::PushButton> paste_button;
    std::unique_ptr<duskline::platform::Panel> top_marker_panel;
    std::unique_ptr<duskline::platform::Panel> bottom_marker_panel;
    std::unique_ptr<duskline::platform::PushButton> help_button;
    std::unique_ptr<duskline::platform::Panel> progress_panel;
    std::unique_ptr<duskline::platform::ProgressBar> progress_bar;
    std::unique_ptr<duskline::platform::Slider> colour_trackbar;
    std::unique_ptr<duskline::platform::Label> Label3;
    std::unique_ptr<duskline::platform::Label> Label4;
    std::unique_ptr<duskline::platform::Label> colour_label;
    std::unique_ptr<duskline::platform::Label> darkness_label;
    std::unique_ptr<duskline::platform::Label> size_label;
    std::unique_ptr<duskline::platform::CheckBox> show_progress_checkbox;
    std::unique_ptr<duskline::platform::PictureButton> go_button;
    std::unique_ptr<duskline::platform::Label> Label1;
    std::unique_ptr<duskline::platform::Label> Label2;
    std::unique_ptr<duskline::platform::Label> Label5;
    std::unique_ptr<duskline::platform::PushButton> cancel_button;
    // The picture's menu: open, paste, copy and save, with their keys.
    std::unique_ptr<duskline::platform::ContextMenu> picture_menu;

    // The picture state the handlers share. The two pictures share their
    // pixels until a run writes the working one.
    duskline::Picture loaded_bitmap;  // as last loaded: the source of restore
    duskline::Picture working_bitmap; // what darkening runs change in place
    // The size of the picture as last loaded, which the fit and the size
    // read-out go by.
    int32_t image_width() const { return loaded_bitmap.width(); }
    int32_t image_height() const { return loaded_bitmap.height(); }
    // Where every picture made while the window lives takes its pixels from:
    // it keeps buffers of the picture's size and makes them ready ahead of a
    // run, which takes at most two (its own copy and the display's).
    duskline::PixelStorage pixel_storage{2};
    bool fit_suppressed = false; // the next resize keeps the display size (set by paste)
    // The smallest client area that holds the controls around the display,
    // from their designed places: no paste makes the window smaller.
    duskline::Size minimum_client{};
    // The controls kept at the bottom edge, as designed (layout.h).
    std::vector<duskline::BottomControl> bottom_row;
    RunState run; // the darkening run, and the busy rule
    // The name the save dialog suggests: the last one saved to, or beside
    // the file last opened.
    std::string suggested_save_name = "darkened.png";

    // The dialog each completed run asks "good result?" with; made with the
    // window, which shows it from go_buttonClick.
    const std::unique_ptr<Tresult_form> result_form;

    // The live preview: off at start; its worker is made the first time it
    // is turned on, and goes first when the window does.
    bool preview_on = false;
    int live_preview_item = -1; // in picture_menu
    std::unique_ptr<LivePreview> live_preview;
    // The guide line being dragged on the picture, and the rows between the
    // line and the pointer.
    GuideLine dragged_line = GuideLine::none;
    int32_t drag_offset = 0;
    const duskline::PixelStorage::Installed pixel_storage_installed_{pixel_storage};
};

// The built-in address of the help page.
extern const std::string help_url;
