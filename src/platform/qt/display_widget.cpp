#include "display_widget.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <utility>

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "display_sampling.h"
#include "jpeg_decode.h"
#include "pixel_layout.h"

namespace duskline::platform::qt {

DisplayWidget::DisplayWidget(QWidget* parent, const QRect& bounds) : QWidget(parent) {
    setGeometry(bounds);
    setMouseTracking(true); // the cursor changes over a guide line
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

PreviewFrame DisplayWidget::show_preview(PreviewFrame frame) {
    std::swap(preview_, frame);
    repaint();
    return frame;
}

void DisplayWidget::repaint_rows(int first, int count) {
    if (!jpeg_.empty()) { // rows of a picture not decoded yet: all of it
        repaint();
        return;
    }
    const int64_t begin = std::max(first, 0);
    const int64_t end = std::min(int64_t(first) + count, int64_t(picture_.height()));
    const QSize device = device_size();
    if (begin >= end || device.isEmpty())
        return;
    // The device rows that show those picture rows, widened to whole rows
    // of the widget's own (logical) pixels.
    const qreal scale = devicePixelRatioF();
    const int top = int(std::floor(first_device_row_from(begin, device.height()) / scale));
    const int bottom = int(std::ceil(first_device_row_from(end, device.height()) / scale));
    if (top < bottom)
        repaint(0, top, width(), std::min(bottom, height()) - top);
}

QSize DisplayWidget::device_size() const {
    const qreal scale = devicePixelRatioF();
    return {int(std::lround(width() * scale)), int(std::lround(height() * scale))};
}

int DisplayWidget::first_device_row_from(int64_t picture_row, int device_height) const {
    // Device rows show picture rows in ascending order, so the rows that
    // show an earlier picture row come first.
    const auto rows = std::views::iota(0, std::max(device_height, 0));
    return *std::ranges::partition_point(rows, [&](int y) {
        return nearest_source(y, picture_.height(), device_height) < picture_row;
    });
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
    // Drawn at the screen's own resolution: on a screen scaled to 200 % each
    // device pixel shows its own picture pixel, not a quarter of a magnified
    // one. At 100 % device and widget pixels are the same.
    const QSize device = device_size();
    if (picture_.empty() || device.isEmpty())
        return;
    const bool previewing = preview_.width == device.width() && preview_.height == device.height();
    if (mapped_width_ != picture_.width() || column_map_.size() != size_t(device.width())) {
        column_map_.resize(size_t(device.width()));
        for (int x = 0; x < device.width(); ++x)
            column_map_[size_t(x)] = nearest_source(x, picture_.width(), device.width());
        mapped_width_ = picture_.width();
    }
    const qreal scale = devicePixelRatioF();
    QPainter painter(this);
    for (const QRect& area : region) {
        const QRect logical = area.intersected(rect());
        if (logical.isEmpty())
            continue;
        // The device pixels the area covers, whole ones.
        const QRect rect = QRect(QPoint(int(std::floor(logical.left() * scale)),
                                        int(std::floor(logical.top() * scale))),
                                 QPoint(int(std::ceil((logical.right() + 1) * scale)) - 1,
                                        int(std::ceil((logical.bottom() + 1) * scale)) - 1))
                               .intersected(QRect(QPoint(0, 0), device));
        if (rect.isEmpty())
            continue;
        QImage strip(rect.size(), QImage::Format_RGB32);
        if (strip.isNull())
            continue;
        strip.setDevicePixelRatio(scale);
        const int32_t* columns = column_map_.data() + rect.left();
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* target = reinterpret_cast<uint32_t*>(strip.scanLine(y - rect.top()));
            if (previewing) { // the frame is on the device pixels already
                const uint32_t* source = preview_.row(y) + rect.left();
                for (int x = 0; x < rect.width(); ++x)
                    target[x] = rgb32_from_picture_pixel(source[x]);
                continue;
            }
            const uint32_t* source =
                picture_.row(nearest_source(y, picture_.height(), device.height()));
            for (int x = 0; x < rect.width(); ++x)
                target[x] = rgb32_from_picture_pixel(source[columns[x]]);
        }
        painter.drawImage(QPointF(rect.left() / scale, rect.top() / scale), strip);
    }
}

void DisplayWidget::show_cursor_for(int y) {
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::WaitCursor)
        return; // a run's hourglass stays
    const bool over_line = dragging_ || (pointer.grabs_at && pointer.grabs_at(y));
    if (over_line && !resize_cursor_)
        setCursor(Qt::SizeVerCursor);
    else if (!over_line && resize_cursor_)
        unsetCursor();
    resize_cursor_ = over_line;
}

void DisplayWidget::mousePressEvent(QMouseEvent* event) {
    const int y = int(std::floor(event->position().y()));
    if (event->button() == Qt::LeftButton && pointer.grabs_at && pointer.grabs_at(y)) {
        dragging_ = true;
        show_cursor_for(y);
        pointer.grab(y);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event) {
    const int y = int(std::floor(event->position().y()));
    if (dragging_)
        pointer.drag(y);
    show_cursor_for(y);
    QWidget::mouseMoveEvent(event);
}

void DisplayWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        pointer.release();
        show_cursor_for(int(std::floor(event->position().y())));
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DisplayWidget::leaveEvent(QEvent* event) {
    if (!dragging_)
        show_cursor_for(-1000000);
    QWidget::leaveEvent(event);
}

} // namespace duskline::platform::qt
