/*
 * Builds a PictureButton's Qt widget from one or more sets of cells, each turned into a Qt image
 * paired with the screen scale it was drawn for, and attaches it as the control's native widget.
 */
#include "picture_button.h"

#include "native.h"
#include "picture_button_widget.h"
#include "picture_decode.h"

namespace duskline::platform {

// A lone picture is taken as drawn for scale 1.
PictureButton::PictureButton(Control& parent, Rect bounds, const Picture& cells)
    : PictureButton(parent, bounds, std::vector<ScaledCells>{{1.0, cells}}) {}

PictureButton::PictureButton(Control& parent, Rect bounds, std::vector<ScaledCells> cells) {
    std::vector<qt::PictureButtonWidget::Cells> images;
    for (const ScaledCells& scaled : cells)
        images.push_back({scaled.scale, image_from_picture(scaled.cells)});
    attach(std::make_unique<Native>(
        new qt::PictureButtonWidget(qt::widget(parent), qt::qrect(bounds), images, on_click)));
}

} // namespace duskline::platform
