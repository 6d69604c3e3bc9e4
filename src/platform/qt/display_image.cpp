#include "display_image.h"

#include <utility>

#include "display_widget.h"
#include "native.h"

namespace duskline::platform {

namespace {

qt::DisplayWidget& display(const DisplayImage& image) {
    return *qt::widget_as<qt::DisplayWidget>(image);
}

} // namespace

DisplayImage::DisplayImage(Control& parent, Rect bounds) {
    attach(std::make_unique<Native>(new qt::DisplayWidget(qt::widget(parent), qt::qrect(bounds))));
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
