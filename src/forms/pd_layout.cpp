// The main window's controls in their designed state: place, size, anchors,
// texts, fonts, colours, tab order and the wiring of their events.
//
// The designed client area is 960 x 640 pixels. Controls are created in this
// order, which is also their stacking: the picture, labels and GO button come
// first, every other control lies above them. The controls kept at the bottom
// edge, measured where they are drawn here, set how small the window may be
// made (layout.h).
#include "pd_unit.h"

#include <vector>

#include "events.h"
#include "failure.h"
#include "layout.h"
#include "readouts.h"
#include "resources.h"
#include "run_settings.h"
#include "strengths.h"

using duskline::colour_slider_max;
using duskline::darken_slider_max;
using duskline::guide_slider_max;
using duskline::RunSettings;
using duskline::platform::Anchor;
using duskline::platform::CheckBox;
using duskline::platform::Colour;
using duskline::platform::Control;
using duskline::platform::DisplayImage;
using duskline::platform::Font;
using duskline::platform::Label;
using duskline::platform::Orientation;
using duskline::platform::Panel;
using duskline::platform::PictureButton;
using duskline::platform::ProgressBar;
using duskline::platform::PushButton;
using duskline::platform::Rect;
using duskline::platform::ScaledCells;
using duskline::platform::Slider;
using duskline::platform::TextAlign;
using duskline::platform::TickSide;
using std::make_unique;

namespace {

const duskline::Size designed_client{960, 640};

const Colour window_grey{96, 96, 96};
const Colour silver{192, 192, 192};
const Colour white{255, 255, 255};
const Colour black{0, 0, 0};

// Positions a page key moves a slider by: the guide sliders run 0 .. 5000
// over the picture's height.
constexpr int guide_page_step = 100;
constexpr int strength_page_step = 5;

Font arial(int pixels) {
    return {"Arial", pixels, true};
}
Font trebuchet(int pixels) {
    return {"Trebuchet MS", pixels, true};
}

} // namespace

Tpd_form::Tpd_form()
    : Form("        duskline  utility", designed_client.width, designed_client.height, window_grey),
      result_form(std::make_unique<Tresult_form>()) {
    create_controls();
    connect_handlers();
    name_for_screen_readers();
    paste_button->set_focus();
    centre_when_first_shown();

    duskline::platform::dispatch([this] { FormCreate(); });
}

Tpd_form::~Tpd_form() {
    duskline::platform::dispatch([this] { FormDestroy(); });
}

void Tpd_form::create_controls() {
    std::vector<duskline::BottomControl> at_bottom;
    const auto keep_at_bottom = [&](Control& control, Anchor where) {
        anchor(control, where);
        at_bottom.push_back({control.left(), control.top(), control.width(), control.height(),
                             where == Anchor::right_bottom});
    };

    Label2 = make_unique<Label>(*this, Rect{780, 624, 178, 16}, "drag corner to fit screen >>> ",
                                arial(12), silver, TextAlign::right_bottom);
    keep_at_bottom(*Label2, Anchor::right_bottom);
    darkness_label = make_unique<Label>(*this, Rect{140, 575, 40, 16}, "+10", trebuchet(15), white,
                                        TextAlign::left_bottom);
    keep_at_bottom(*darkness_label, Anchor::left_bottom);
    colour_label = make_unique<Label>(*this, Rect{320, 575, 40, 16}, "+5", trebuchet(15), white,
                                      TextAlign::left_bottom);
    keep_at_bottom(*colour_label, Anchor::left_bottom);

    display_image = make_unique<DisplayImage>(*this, Rect{30, 15, 900, 550});
    display_image->set_jpeg(duskline::resources::sample_jpeg());

    Label3 = make_unique<Label>(*this, Rect{50, 572, 80, 16}, "darken", arial(13), white,
                                TextAlign::left_bottom);
    keep_at_bottom(*Label3, Anchor::left_bottom);
    Label4 = make_unique<Label>(*this, Rect{246, 572, 60, 16}, "colour", arial(13), white,
                                TextAlign::left_bottom);
    keep_at_bottom(*Label4, Anchor::left_bottom);

    std::vector<ScaledCells> go_pictures;
    for (const int percent : duskline::resources::go_button_scales_percent)
        if (duskline::Picture cells = duskline::resources::go_button_cells(percent); !cells.empty())
            go_pictures.push_back({percent / 100.0, std::move(cells)});
    go_button = make_unique<PictureButton>(*this, Rect{532, 593, 69, 29}, std::move(go_pictures));
    keep_at_bottom(*go_button, Anchor::left_bottom);

    Label1 = make_unique<Label>(*this, Rect{832, 572, 100, 20}, "show progress", arial(13), white,
                                TextAlign::left_middle);
    keep_at_bottom(*Label1, Anchor::left_bottom);
    Label5 = make_unique<Label>(*this, Rect{10, 624, 159, 16}, "a Pellamar companion", arial(12),
                                silver, TextAlign::left_bottom);
    keep_at_bottom(*Label5, Anchor::left_bottom);
    size_label = make_unique<Label>(*this, Rect{724, 604, 120, 16}, "1350 x 825    67%", arial(13),
                                    silver, TextAlign::left_top);
    keep_at_bottom(*size_label, Anchor::left_bottom);

    start_trackbar =
        make_unique<Slider>(*this, Rect{0, 0, 26, 580}, Orientation::vertical, guide_slider_max,
                            RunSettings{}.white, TickSide::right, false);
    finish_trackbar =
        make_unique<Slider>(*this, Rect{934, 0, 26, 580}, Orientation::vertical, guide_slider_max,
                            RunSettings{}.black, TickSide::left, false);
    intensity_trackbar =
        make_unique<Slider>(*this, Rect{8, 588, 200, 30}, Orientation::horizontal,
                            darken_slider_max, RunSettings{}.darken, TickSide::top, true);
    keep_at_bottom(*intensity_trackbar, Anchor::left_bottom);

    restore_button = make_unique<PushButton>(*this, Rect{850, 600, 58, 22}, "restore", arial(13));
    keep_at_bottom(*restore_button, Anchor::left_bottom);
    copy_button = make_unique<PushButton>(*this, Rect{610, 594, 100, 28}, "copy image", arial(15));
    keep_at_bottom(*copy_button, Anchor::left_bottom);
    paste_button =
        make_unique<PushButton>(*this, Rect{384, 594, 138, 28}, "paste new  image", arial(15));
    keep_at_bottom(*paste_button, Anchor::left_bottom);

    bottom_marker_panel = make_unique<Panel>(*this, Rect{30, 420, 900, 2}, black);
    top_marker_panel = make_unique<Panel>(*this, Rect{30, 261, 900, 2}, white);

    help_button = make_unique<PushButton>(*this, Rect{910, 600, 44, 22}, "help", arial(13));
    keep_at_bottom(*help_button, Anchor::left_bottom);

    progress_panel = make_unique<Panel>(*this, Rect{38, 538, 270, 20}, white);
    keep_at_bottom(*progress_panel, Anchor::left_bottom);
    progress_bar = make_unique<ProgressBar>(*progress_panel, Rect{3, 3, 198, 14}, 2000);
    cancel_button =
        make_unique<PushButton>(*progress_panel, Rect{204, 2, 64, 16}, "cancel", arial(12));
    progress_panel->hide();
    cancel_button->hide();

    colour_trackbar =
        make_unique<Slider>(*this, Rect{210, 588, 160, 30}, Orientation::horizontal,
                            colour_slider_max, RunSettings{}.colour, TickSide::top, true);
    keep_at_bottom(*colour_trackbar, Anchor::left_bottom);

    show_progress_checkbox = make_unique<CheckBox>(*this, Rect{810, 572, 20, 20}, true, arial(13));
    keep_at_bottom(*show_progress_checkbox, Anchor::left_bottom);

    minimum_client = duskline::minimum_client_size(at_bottom, designed_client);
    bottom_row = at_bottom;

    // The Tab key's round follows the window as it reads: the guide
    // sliders, the strength sliders, then the bottom row left to right, GO
    // among the buttons; cancel joins at the end while it is shown.
    duskline::platform::set_tab_order({start_trackbar.get(), finish_trackbar.get(),
                                       intensity_trackbar.get(), colour_trackbar.get(),
                                       paste_button.get(), go_button.get(), copy_button.get(),
                                       show_progress_checkbox.get(), restore_button.get(),
                                       help_button.get(), cancel_button.get()});

    // A page of a guide slider moves its line by a fiftieth of the picture,
    // whatever its size; a page of a strength slider by a few read-out steps.
    start_trackbar->set_page_step(guide_page_step);
    finish_trackbar->set_page_step(guide_page_step);
    intensity_trackbar->set_page_step(strength_page_step);
    colour_trackbar->set_page_step(strength_page_step);
}

int32_t Tpd_form::sliders_over_row(duskline::Size display, duskline::Size client) const {
    return duskline::side_sliders_overlap(display,
                                          duskline::display_place(display, client, minimum_client),
                                          client, bottom_row, designed_client);
}

void Tpd_form::connect_handlers() {
    on_resize = [this] { FormResize(); };
    on_close = [this] { FormClose(); };
    // Drops are taken as pastes are, and refused while paste does nothing.
    accepts_drop = [this] { return !run.busy(); };
    on_drop = [this](const std::function<duskline::Picture()>& read_dropped) {
        FormDrop(read_dropped);
    };
    start_trackbar->on_change = [this] { start_trackbarChange(); };
    finish_trackbar->on_change = [this] { finish_trackbarChange(); };
    intensity_trackbar->on_change = [this] { intensity_trackbarChange(); };
    colour_trackbar->on_change = [this] { colour_trackbarChange(); };
    paste_button->on_click = [this] { paste_buttonClick(); };
    copy_button->on_click = [this] { copy_buttonClick(); };
    restore_button->on_click = [this] { restore_buttonClick(); };
    help_button->on_click = [this] { help_buttonClick(); };
    go_button->on_click = [this] { go_buttonClick(); };
    cancel_button->on_click = [this] { cancel_buttonClick(); };
    // The picture's menu repeats the buttons that bring pictures in and out,
    // and holds the command that has no room in the designed row.
    picture_menu = make_unique<duskline::platform::ContextMenu>(*display_image);
    picture_menu->add("open image...", "Ctrl+O", [this] { open_buttonClick(); });
    picture_menu->add("paste new  image", "Ctrl+V", [this] { paste_buttonClick(); });
    picture_menu->add("copy image", "Ctrl+C", [this] { copy_buttonClick(); });
    picture_menu->add("save image...", "Ctrl+S", [this] { save_buttonClick(); });
    picture_menu->add("copy settings as command", "", [this] { copy_command_menuClick(); });
    live_preview_item =
        picture_menu->add_check("live preview", "Ctrl+L", [this] { live_previewClick(); });
    // The guide lines are dragged on the picture too; the pointer reaches the
    // picture through them.
    top_marker_panel->let_pointer_through();
    bottom_marker_panel->let_pointer_through();
    display_image->grabs_at = [this](int y) { return guide_line_at(y) != GuideLine::none; };
    display_image->on_grab = [this](int y) { display_imageGrab(y); };
    display_image->on_drag = [this](int y) { display_imageDrag(y); };
    display_image->on_release = [this] { display_imageRelease(); };
    // The check box's caption is a label of its own; a click on it toggles
    // the box as a caption does.
    Label1->on_click = [this] {
        show_progress_checkbox->set_checked(!show_progress_checkbox->checked());
    };

    // The keys of the bottom row's buttons. Each handler keeps its own busy
    // rule, so a key during a run does what a click would.
    add_shortcut("Ctrl+V", [this] { paste_buttonClick(); });
    add_shortcut("Ctrl+C", [this] { copy_buttonClick(); });
    add_shortcut("Ctrl+S", [this] { save_buttonClick(); });
    add_shortcut("Ctrl+O", [this] { open_buttonClick(); });
    add_shortcut("Ctrl+L", [this] { live_previewClick(); });
    add_shortcut("Ctrl+Return", [this] { go_buttonClick(); });
    add_shortcut("Escape", [this] {
        if (run.phase() == RunPhase::running)
            cancel_buttonClick();
    });
}

void Tpd_form::name_for_screen_readers() {
    start_trackbar->set_accessible_name("white line");
    finish_trackbar->set_accessible_name("black line");
    intensity_trackbar->set_accessible_name("darken");
    colour_trackbar->set_accessible_name("colour");
    go_button->set_accessible_name("GO");
    show_progress_checkbox->set_accessible_name("show progress");
    display_image->set_accessible_name("picture");
    progress_bar->set_accessible_name("progress");
    // The buttons with captions are named by them.

    // A guide slider is the picture row its line marks, as the run takes it;
    // a strength slider what its read-out shows.
    const auto row_of = [this](const duskline::platform::Slider& slider) {
        return [this, &slider](int position) {
            try {
                return std::to_string(
                    duskline::position_to_row(position, working_bitmap.height(), slider.max()));
            } catch (const duskline::Failure&) {
                return std::to_string(position); // what a run would refuse anyway
            }
        };
    };
    start_trackbar->spoken_value = row_of(*start_trackbar);
    finish_trackbar->spoken_value = row_of(*finish_trackbar);
    intensity_trackbar->spoken_value = [](int position) {
        return duskline::strength_readout(position, duskline::neutral_darken_position);
    };
    colour_trackbar->spoken_value = [](int position) {
        return duskline::strength_readout(position, duskline::neutral_colour_position);
    };
}
