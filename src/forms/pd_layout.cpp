// The main window's controls in their designed state: place, size, anchors,
// texts, fonts, colours, tab order and the wiring of their events.
//
// The designed client area is 960 x 640 pixels. Controls are created in this
// order, which is also their stacking: the picture, labels and GO button come
// first, every other control lies above them.
#include "pd_unit.h"

#include <QColor>
#include <QRect>

#include "events.h"
#include "resources.h"

using duskline::platform::Anchor;
using duskline::platform::make_check_box;
using duskline::platform::make_label;
using duskline::platform::make_panel;
using duskline::platform::make_progress_bar;
using duskline::platform::pixel_font;
using duskline::platform::PushButton;
using duskline::platform::Slider;

namespace {

const QColor window_grey(96, 96, 96);
const QColor silver(192, 192, 192);
const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

QFont arial(int pixels) {
    return pixel_font("Arial", pixels, true);
}
QFont trebuchet(int pixels) {
    return pixel_font("Trebuchet MS", pixels, true);
}

constexpr Qt::Alignment at_bottom = Qt::AlignLeft | Qt::AlignBottom;

} // namespace

Tpd_form::Tpd_form() : Form(960, 640), result_form(std::make_unique<Tresult_form>()) {
    setWindowTitle("        duskline  utility");
    setFont(arial(13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, window_grey);
    setPalette(palette);
    setAutoFillBackground(true);

    create_controls();
    connect_handlers();
    paste_button->setFocus();
    centre_when_first_shown();

    duskline::platform::dispatch([this] { FormCreate(this); });
}

Tpd_form::~Tpd_form() {
    duskline::platform::dispatch([this] { FormDestroy(this); });
}

void Tpd_form::create_controls() {
    Label2 = make_label(this, {780, 624, 178, 16}, "drag corner to fit screen >>> ", arial(12),
                        silver, Qt::AlignRight | Qt::AlignBottom);
    anchor(Label2, Anchor::right_bottom);
    darkness_label = make_label(this, {140, 575, 40, 16}, "+10", trebuchet(15), white, at_bottom);
    anchor(darkness_label, Anchor::left_bottom);
    colour_label = make_label(this, {320, 575, 40, 16}, "+5", trebuchet(15), white, at_bottom);
    anchor(colour_label, Anchor::left_bottom);

    display_image = new duskline::platform::DisplayImage(this, {30, 15, 900, 550});
    display_image->set_jpeg(duskline::resources::sample_jpeg());

    Label3 = make_label(this, {50, 572, 80, 16}, "darken", arial(13), white, at_bottom);
    anchor(Label3, Anchor::left_bottom);
    Label4 = make_label(this, {246, 572, 60, 16}, "colour", arial(13), white, at_bottom);
    anchor(Label4, Anchor::left_bottom);

    go_button = new duskline::platform::PictureButton(this, {532, 593, 69, 29},
                                                      duskline::resources::go_button_cells());
    anchor(go_button, Anchor::left_bottom);

    Label1 = make_label(this, {832, 572, 100, 20}, "show progress", arial(13), white,
                        Qt::AlignLeft | Qt::AlignVCenter);
    anchor(Label1, Anchor::left_bottom);
    Label5 =
        make_label(this, {10, 624, 159, 16}, "a Pellamar companion", arial(12), silver, at_bottom);
    anchor(Label5, Anchor::left_bottom);
    size_label = make_label(this, {724, 604, 120, 16}, "1350 x 825    67%", arial(13), silver,
                            Qt::AlignLeft | Qt::AlignTop);
    anchor(size_label, Anchor::left_bottom);

    start_trackbar = new Slider(Qt::Vertical, 5000, 2255, false, this);
    start_trackbar->setGeometry(0, 0, 26, 580);
    finish_trackbar = new Slider(Qt::Vertical, 5000, 3700, false, this);
    finish_trackbar->setGeometry(934, 0, 26, 580);
    intensity_trackbar = new Slider(Qt::Horizontal, 40, 30, true, this);
    intensity_trackbar->setGeometry(8, 588, 200, 30);
    anchor(intensity_trackbar, Anchor::left_bottom);

    restore_button = new PushButton(this, {850, 600, 58, 22}, "restore", arial(13));
    anchor(restore_button, Anchor::left_bottom);
    copy_button = new PushButton(this, {610, 594, 100, 28}, "copy image", arial(15));
    anchor(copy_button, Anchor::left_bottom);
    paste_button = new PushButton(this, {384, 594, 138, 28}, "paste new  image", arial(15));
    anchor(paste_button, Anchor::left_bottom);

    bottom_marker_panel = make_panel(this, {30, 420, 900, 2}, black);
    top_marker_panel = make_panel(this, {30, 261, 900, 2}, white);

    help_button = new PushButton(this, {910, 600, 44, 22}, "help", arial(13));
    anchor(help_button, Anchor::left_bottom);

    progress_panel = make_panel(this, {38, 538, 270, 20}, white);
    anchor(progress_panel, Anchor::left_bottom);
    progress_bar = make_progress_bar(progress_panel, {3, 3, 198, 14}, 2000);
    cancel_button = new PushButton(progress_panel, {204, 2, 64, 16}, "cancel", arial(12));
    progress_panel->hide();
    cancel_button->hide();

    colour_trackbar = new Slider(Qt::Horizontal, 30, 20, true, this);
    colour_trackbar->setGeometry(210, 588, 160, 30);
    anchor(colour_trackbar, Anchor::left_bottom);

    show_progress_checkbox = make_check_box(this, {810, 572, 20, 20}, true, arial(13));
    anchor(show_progress_checkbox, Anchor::left_bottom);

    // The Tab key's round: the buttons, the check box, then the sliders;
    // cancel joins at the end while it is shown.
    QWidget* tab_order[] = {paste_button,    copy_button,    show_progress_checkbox,
                            restore_button,  help_button,    intensity_trackbar,
                            colour_trackbar, start_trackbar, finish_trackbar,
                            cancel_button};
    for (size_t i = 1; i < std::size(tab_order); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);
}

void Tpd_form::connect_handlers() {
    on_resize = [this] { FormResize(this); };
    start_trackbar->on_change = [this] { start_trackbarChange(start_trackbar); };
    finish_trackbar->on_change = [this] { finish_trackbarChange(finish_trackbar); };
    intensity_trackbar->on_change = [this] { intensity_trackbarChange(intensity_trackbar); };
    colour_trackbar->on_change = [this] { colour_trackbarChange(colour_trackbar); };
    paste_button->on_click = [this] { paste_buttonClick(paste_button); };
    copy_button->on_click = [this] { copy_buttonClick(copy_button); };
    restore_button->on_click = [this] { restore_buttonClick(restore_button); };
    help_button->on_click = [this] { help_buttonClick(help_button); };
    go_button->on_click = [this] { go_buttonClick(go_button); };
    cancel_button->on_click = [this] { cancel_buttonClick(cancel_button); };
}
