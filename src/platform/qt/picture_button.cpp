#include "picture_button.h"

#include "native.h"
#include "picture_button_widget.h"
#include "picture_decode.h"

namespace duskline::platform {

PictureButton::PictureButton(Control& parent, Rect bounds, const Picture& cells) {
    attach(std::make_unique<Native>(new qt::PictureButtonWidget(
        qt::widget(parent), qt::qrect(bounds), image_from_picture(cells), on_click)));
}

} // namespace duskline::platform
