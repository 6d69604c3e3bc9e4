#include "display_widget.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "jpeg_decode.h"
#include "pixel_layout.h"

namespace duskline::platform::qt {
namespace {

// The picture row (or column) under the centre of display row i, for a
// picture_extent shown on display_extent screen pixels (both positive,
// 0 <= i < display_extent). Widgets are below 2^24 pixels and pictures below
// 2^31, so the product stays below 2^56; the result lies in 0 .. picture_extent - 1.
int32_t nearest_source(int64_t i, int64_t picture_extent, int64_t display_extent) {
    return static_cast<int32_t>(((2 * i + 1) * picture_extent) / (2 * display_extent));
}

} // namespace

DisplayWidget::DisplayWidget(QWidget* parent, const QRect& bounds) : QWidget(parent) {
    setGeometry(bounds);
}

void DisplayWidget::set_jpeg(std::vector<uint8_t> jpeg) {
    jpeg_ = std::move(jpeg);
    jpeg_undecodable_ = false;
    picture_ = Picture();
    update_opacity();
}

const Picture& DisplayWidget::picture() {
    decode_pending_jpeg();
    return picture_;
}

void DisplayWidget::assign(const Picture& picture) {
    jpeg_ = std::vector<uint8_t>(); // its memory too
    jpeg_undecodable_ = false;
    picture_ = picture;
    update_opacity();
}

void DisplayWidget::assign_rows(const Picture& source, int first, int count) {
    if (jpeg_.empty() && source.width() == picture_.width() && source.height() == picture_.height())
        picture_.copy_rows_from(source, first, count);
    else
        assign(source);
}

void DisplayWidget::repaint_rows(int first, int count) {
    if (!jpeg_.empty()) { // rows of a picture not decoded yet: all of it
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

int DisplayWidget::first_display_row_from(int64_t picture_row) const {
    // Display rows show picture rows in ascending order, so the rows that
    // show an earlier picture row come first.
    const auto rows = std::views::iota(0, std::max(height(), 0));
    return *std::ranges::partition_point(
        rows, [&](int y) { return nearest_source(y, picture_.height(), height()) < picture_row; });
}

void DisplayWidget::decode_pending_jpeg() {
    if (jpeg_.empty())
        return;
    picture_ = decode_jpeg(jpeg_.data(), jpeg_.size());
    jpeg_ = std::vector<uint8_t>(); // its memory too
    jpeg_undecodable_ = false;
}

void DisplayWidget::update_opacity() {
    const bool has_picture = !picture_.empty() || (!jpeg_.empty() && !jpeg_undecodable_);
    // Opaque: Qt need not draw what lies beneath before the display paints.
    setAttribute(Qt::WA_OpaquePaintEvent, has_picture);
}

void DisplayWidget::paintEvent(QPaintEvent* event) {
    // Painting never throws: a picture that cannot be decoded, or memory
    // running out, leaves the area unpainted.
    try {
        if (!jpeg_.empty() && !jpeg_undecodable_) {
            try {
                decode_pending_jpeg();
            } catch (...) {
                jpeg_undecodable_ = true;
                update_opacity();
                update(); // let what lies beneath show
                return;
            }
        }
        if (jpeg_.empty())
            paint_region(event->region());
    } catch (...) {
    }
}

void DisplayWidget::paint_region(const QRegion& region) {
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

} // namespace duskline::platform::qt
