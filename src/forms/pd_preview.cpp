// The live preview (the picture as the next GO would leave it, on the
// display's own pixels, while the lines and strengths are set) and the guide
// lines dragged on the picture.
//
// The preview is a view: GO, copy and save go by the pictures as they are.
// It is off at start and is not kept between runs of the program. It is
// hidden while a run writes its rows and waits for its answer, as the display
// then shows the run.
#include "pd_unit.h"

#include <cstdlib>

#include "guide_rows.h"
#include "readouts.h"
#include "strengths.h"

using namespace duskline;

namespace {

// How near a guide line a press takes it: in the interface's pixels, which
// the screen's scale makes larger.
constexpr int32_t grab_distance = 4;

// How far display row y lies from the line that marks display row row (its
// 2 pixels cover the two rows just above).
int32_t distance_from_line(int32_t y, int32_t row) {
    if (y < row - 2)
        return row - 2 - y;
    if (y > row - 1)
        return y - (row - 1);
    return 0;
}

} // namespace

void Tpd_form::live_previewClick() {
    preview_on = !preview_on;
    picture_menu->set_checked(live_preview_item, preview_on);
    display_image->set_accessible_description(displayed_picture_description());
    if (preview_on) {
        if (!live_preview)
            live_preview = std::make_unique<LivePreview>([this](PreviewFrame frame) {
                // A frame that arrives after the preview went off, or into a
                // run, is not shown.
                if (!preview_on || run.busy())
                    return frame;
                return display_image->show_preview(std::move(frame));
            });
        update_preview();
    } else {
        hide_preview(true);
    }
}

void Tpd_form::update_preview() {
    if (!preview_on || run.busy())
        return;
    const platform::Rect device = display_image->device_size();
    const int32_t display_height = display_image->height();
    const Picture& shown = display_image->picture();
    if (shown.empty() || device.width <= 0 || device.height <= 0 || display_height <= 0) {
        hide_preview(false);
        return;
    }
    const auto device_row = [&](const platform::Slider& slider) {
        return guide_device_row(guide_display_row(slider.position(), slider.max(), display_height),
                                display_height, device.height);
    };
    PreviewSetting setting;
    setting.width = device.width;
    setting.height = device.height;
    setting.start_row = device_row(*start_trackbar);
    setting.finish_row = device_row(*finish_trackbar);
    // Between a side slider's move and the push of the other one.
    if (setting.start_row > setting.finish_row)
        return;
    setting.darken_amount =
        darken_amount_from(intensity_trackbar->position(), intensity_trackbar->max());
    setting.colour_factor = colour_factor_from(colour_trackbar->position(), colour_trackbar->max());
    live_preview->request(shown, setting);
}

void Tpd_form::hide_preview(bool release_buffers) {
    if (!live_preview)
        return;
    live_preview->stop(release_buffers);
    live_preview->give_back(display_image->hide_preview(), !release_buffers);
}

std::string Tpd_form::displayed_picture_description() const {
    const std::string size = picture_description(image_width(), image_height());
    return preview_on ? size + ", live preview: as GO would leave it" : size;
}

Tpd_form::GuideLine Tpd_form::guide_line_at(int32_t y) const {
    const int32_t height = display_image->height();
    if (height <= 0)
        return GuideLine::none;
    const int32_t white = distance_from_line(
        y, guide_display_row(start_trackbar->position(), start_trackbar->max(), height));
    const int32_t black = distance_from_line(
        y, guide_display_row(finish_trackbar->position(), finish_trackbar->max(), height));
    if (std::min(white, black) > grab_distance)
        return GuideLine::none;
    // Lines on one row: the black one, which pushes the white one up and
    // leaves it when dragged down.
    return black <= white ? GuideLine::black : GuideLine::white;
}

void Tpd_form::display_imageGrab(int32_t y) {
    dragged_line = guide_line_at(y);
    if (dragged_line == GuideLine::none)
        return;
    const platform::Slider& slider =
        dragged_line == GuideLine::white ? *start_trackbar : *finish_trackbar;
    // The line keeps its place under the pointer as it moves.
    drag_offset = guide_display_row(slider.position(), slider.max(), display_image->height()) - y;
}

void Tpd_form::display_imageDrag(int32_t y) {
    if (dragged_line == GuideLine::none)
        return;
    platform::Slider& slider =
        dragged_line == GuideLine::white ? *start_trackbar : *finish_trackbar;
    slider.set_position(
        position_at_display_row(y + drag_offset, slider.max(), display_image->height()));
}

void Tpd_form::display_imageRelease() {
    dragged_line = GuideLine::none;
}
