// The main window: the picture display with its two guide lines and side
// sliders, the darken and colour sliders, and the row of buttons below.
//
// All behaviour lives in the event handlers below, on the one user-interface
// thread; the window owns the picture state they share. Each handler is named
// after its control and event (go_buttonClick: a click on go_button), the
// vocabulary the program and its tests share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "progress_bar.h"
#include <QCheckBox>
#include <QLabel>

#include "controls.h"
#include "display_image.h"
#include "form.h"
#include "picture.h"
#include "picture_button.h"
#include "pixel_storage.h"
#include "result_unit.h"
#include "slider.h"

class Tpd_form : public duskline::platform::Form {
  public:
    // Creates every control in its designed state, then runs FormCreate.
    Tpd_form();
    // Runs FormDestroy, then the controls are released.
    ~Tpd_form() override;

    // The controls, in the order the window declares them.
    duskline::platform::DisplayImage* display_image;
    duskline::platform::Slider* start_trackbar;
    duskline::platform::Slider* finish_trackbar;
    duskline::platform::Slider* intensity_trackbar;
    duskline::platform::PushButton* restore_button;
    duskline::platform::PushButton* copy_button;
    duskline::platform::PushButton* paste_button;
    QWidget* top_marker_panel;
    QWidget* bottom_marker_panel;
    duskline::platform::PushButton* help_button;
    QWidget* progress_panel;
    duskline::platform::ProgressBar* progress_bar;
    duskline::platform::Slider* colour_trackbar;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* colour_label;
    QLabel* darkness_label;
    QLabel* size_label;
    QCheckBox* show_progress_checkbox;
    duskline::platform::PictureButton* go_button;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    duskline::platform::PushButton* cancel_button;

    // The event handlers; each ignores its sender.
    void FormCreate(QObject* sender);
    void FormResize(QObject* sender);
    void start_trackbarChange(QObject* sender);
    void finish_trackbarChange(QObject* sender);
    void paste_buttonClick(QObject* sender);
    void FormDestroy(QObject* sender);
    void copy_buttonClick(QObject* sender);
    void go_buttonClick(QObject* sender);
    void intensity_trackbarChange(QObject* sender);
    void colour_trackbarChange(QObject* sender);
    void restore_buttonClick(QObject* sender);
    void cancel_buttonClick(QObject* sender);
    void help_buttonClick(QObject* sender);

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
    bool fit_suppressed = false;   // the next resize keeps the display size (set by paste)
    bool cancel_requested = false; // set by the cancel button, tested by a run

    // Whether a darkening run is under way (its message passes let other
    // handlers run; GO, paste and restore then do nothing).
    bool run_active() const { return run_active_; }

    // The dialog each completed run asks "good result?" with; made with the
    // window, which shows it from go_buttonClick.
    const std::unique_ptr<Tresult_form> result_form;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void create_controls();
    void connect_handlers();
    // Brings the display up to date with rows first .. first + count - 1 of
    // working_bitmap, the only rows that differ from what it holds, and
    // repaints them at once.
    void refresh_display_rows(int32_t first, int32_t count);
    // Brings the whole display up to date and repaints it at once.
    void refresh_display();
    // How many picture buffers the next run will take.
    size_t buffers_a_run_takes() const;

    bool run_active_ = false;
    const duskline::PixelStorage::Installed pixel_storage_installed_{pixel_storage};
};

// The built-in address of the help page.
extern const std::string help_url;
