/*
 * Gives the platform-neutral DisplayImage its Qt form. The constructor creates a qt::DisplayWidget
 * inside the parent's widget and attaches it, and every other method forwards to that widget
 * through display(). The widget's pointer callbacks lead back to this object's grabs_at, on_grab,
 * on_drag and on_release.
 */
#include "display_image.h"

#include <utility>

#include "display_widget.h"
#include "events.h"
#include "native.h"

namespace duskline::platform {

namespace {

qt::DisplayWidget& display(const DisplayImage& image) {
    return *qt::widget_as<qt::DisplayWidget>(image);
}

} // namespace

DisplayImage::DisplayImage(Control& parent, Rect bounds) {
    auto* widget = new qt::DisplayWidget(qt::widget(parent), qt::qrect(bounds));
    attach(std::make_unique<Native>(widget));
    // The lambdas capture this, so the widget calls back into this object. grabs_at is tested for
    // being set before it is called, so a display with no handler never grabs. grab, drag and
    // release each run inside dispatch.
    widget->pointer = {
        .grabs_at = [this](int y) { return grabs_at && grabs_at(y); },
        .grab = [this](int y) { dispatch([&] { on_grab(y); }); },
        .drag = [this](int y) { dispatch([&] { on_drag(y); }); },
        .release = [this] { dispatch([&] { on_release(); }); },
    };
}

void DisplayImage::set_jpeg(std::vector<uint8_t> jpeg) {
    display(*this).set_jpeg(std::move(jpeg));
}

const Picture& DisplayImage::picture() {
    return display(*this).picture();
}

void DisplayImage::assign(const Picture& picture) {
    display(*this).assign(picture);
}

void DisplayImage::assign_rows(const Picture& source, int first, int count) {
    display(*this).assign_rows(source, first, count);
}

void DisplayImage::repaint() {
    display(*this).repaint();
}

void DisplayImage::repaint_rows(int first, int count) {
    display(*this).repaint_rows(first, count);
}

} // namespace duskline::platform

namespace duskline::platform {

Rect DisplayImage::device_size() const {
    const QSize size = display(*this).device_size();
    return {0, 0, size.width(), size.height()};
}

PreviewFrame DisplayImage::show_preview(PreviewFrame frame) {
    return display(*this).show_preview(std::move(frame));
}

PreviewFrame DisplayImage::hide_preview() {
    // Swaps in a default-constructed frame and gives back the one that was shown.
    return display(*this).show_preview(PreviewFrame());
}

const PreviewFrame& DisplayImage::preview() const {
    return display(*this).preview();
}

} // namespace duskline::platform
