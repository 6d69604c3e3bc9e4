#include "display_image.h"

#include <algorithm>
#include <ranges>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "jpeg_decode.h"
#include "pixel_layout.h"

namespace duskline::platform {
namespace {

// The picture row (or column) under the centre of display row i, for a
// picture_extent shown on display_extent screen pixels (both positive,
// 0 <= i < display_extent). Widgets are below 2^24 pixels and pictures below
// 2^31, so the product stays below 2^56; the result lies in 0 .. picture_extent - 1.
int32_t nearest_source(int64_t i, int64_t picture_extent, int64_t display_extent) {
    return static_cast<int32_t>(((2 * i + 1) * picture_extent) / (2 * display_extent));
}

} // namespace

DisplayImage::DisplayImage(QWidget* parent, const QRect& bounds) : QWidget(parent) {
    setGeometry(bounds);
}

void DisplayImage::set_jpeg(const QByteArray& jpeg) {
    jpeg_ = jpeg;
    jpeg_undecodable_ = false;
    picture_ = Picture();
    update_opacity();
}

const Picture& DisplayImage::picture() {
    decode_pending_jpeg();
    return picture_;
}

void DisplayImage::assign(const Picture& picture) {
    jpeg_.clear();
    jpeg_undecodable_ = false;
    picture_ = picture;
    update_opacity();
}

void DisplayImage::assign_rows(const Picture& source, int first, int count) {
    if (jpeg_.isEmpty() && source.width() == picture_.width() &&
        source.height() == picture_.height())
        picture_.copy_rows_from(source, first, count);
    else
        assign(source);
}

void DisplayImage::repaint_rows(int first, int count) {
    if (!jpeg_.isEmpty()) { // rows of a picture not decoded yet: all of it
        repaint();
        return;
    }
    const int64_t begin = std::max(first, 0);
    const int64_t end = std::min(int64_t(first) + count, int64_t(picture_.height()));
    if (begin >= end || width() <= 0)
        return;
    const int top = first_display_row_from(begin);
    const int bottom = first_display_row_from(end);
    if (top < bottom)
        repaint(0, top, width(), bottom - top);
}

int DisplayImage::first_display_row_from(int64_t picture_row) const {
    // Display rows show picture rows in ascending order, so the rows that
    // show an earlier picture row come first.
    const auto rows = std::views::iota(0, std::max(height(), 0));
    return *std::ranges::partition_point(
        rows, [&](int y) { return nearest_source(y, picture_.height(), height()) < picture_row; });
}

void DisplayImage::decode_pending_jpeg() {
    if (jpeg_.isEmpty())
        return;
    picture_ = decode_jpeg(reinterpret_cast<const unsigned char*>(jpeg_.constData()),
                           static_cast<size_t>(jpeg_.size()));
    jpeg_.clear();
    jpeg_undecodable_ = false;
}

void DisplayImage::update_opacity() {
    const bool has_picture = !picture_.empty() || (!jpeg_.isEmpty() && !jpeg_undecodable_);
    // Opaque: Qt need not draw what lies beneath before the display paints.
    setAttribute(Qt::WA_OpaquePaintEvent, has_picture);
}

void DisplayImage::paintEvent(QPaintEvent* event) {
    // Painting never throws: a picture that cannot be decoded, or memory
    // running out, leaves the area unpainted.
    try {
        if (!jpeg_.isEmpty() && !jpeg_undecodable_) {
            try {
                decode_pending_jpeg();
            } catch (...) {
                jpeg_undecodable_ = true;
                update_opacity();
                update(); // let what lies beneath show
                return;
            }
        }
        if (jpeg_.isEmpty())
            paint_region(event->region());
    } catch (...) {
    }
}

void DisplayImage::paint_region(const QRegion& region) {
    if (picture_.empty() || width() <= 0 || height() <= 0)
        return;
    if (mapped_width_ != picture_.width() || column_map_.size() != size_t(width())) {
        column_map_.resize(size_t(width()));
        for (int x = 0; x < width(); ++x)
            column_map_[size_t(x)] = nearest_source(x, picture_.width(), width());
        mapped_width_ = picture_.width();
    }
    QPainter painter(this);
    for (const QRect& area : region) {
        const QRect rect = area.intersected(this->rect());
        if (rect.isEmpty())
            continue;
        QImage strip(rect.size(), QImage::Format_RGB32);
        if (strip.isNull())
            continue;
        const int32_t* columns = column_map_.data() + rect.left();
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const uint32_t* source = picture_.row(nearest_source(y, picture_.height(), height()));
            auto* target = reinterpret_cast<uint32_t*>(strip.scanLine(y - rect.top()));
            for (int x = 0; x < rect.width(); ++x)
                target[x] = rgb32_from_picture_pixel(source[columns[x]]);
        }
        painter.drawImage(rect.topLeft(), strip);
    }
}

} // namespace duskline::platform
