#include "picture_button_widget.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "events.h"

namespace duskline::platform::qt {

namespace {

constexpr int cell_count = 4;
constexpr int up_cell = 0;
constexpr int pressed_cell = 2;
constexpr int frame_width = 2; // the classic raised bevel

// One cell of the picture, with every pixel of the colour of the cell's
// bottom-left pixel made fully transparent, knowing the scale it was drawn for.
QImage cell_with_transparent_corner_colour(const QImage& cells, int cell, qreal scale) {
    const int width = cells.width() / cell_count;
    const QImage source =
        cells.copy(cell * width, 0, width, cells.height()).convertToFormat(QImage::Format_RGB32);
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    const QRgb transparent = source.pixel(0, source.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    result.setDevicePixelRatio(scale);
    return result;
}

} // namespace

PictureButtonWidget::PictureButtonWidget(QWidget* parent, const QRect& bounds,
                                         const std::vector<Cells>& cells,
                                         const std::function<void()>& on_click)
    : QAbstractButton(parent) {
    std::vector<Cells> sorted = cells;
    std::ranges::stable_sort(sorted, {}, &Cells::scale);
    for (const Cells& c : sorted)
        faces_.push_back({cell_with_transparent_corner_colour(c.image, up_cell, c.scale),
                          cell_with_transparent_corner_colour(c.image, pressed_cell, c.scale)});
    setGeometry(bounds);
    setFixedSize(bounds.size());
    // From the keyboard only: a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [&on_click] { dispatch(on_click); });
}

const PictureButtonWidget::Faces& PictureButtonWidget::faces_for_screen() const {
    // Drawn for this scale or larger (then made a little smaller), or the
    // largest there is; a hundredth spares a scale of 1.4999 its larger one.
    const qreal scale = devicePixelRatioF();
    for (const Faces& f : faces_)
        if (f.up.devicePixelRatio() >= scale - 0.01)
            return f;
    return faces_.back();
}

void PictureButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    const QBrush face = palette().brush(QPalette::Button);
    qDrawWinButton(&painter, rect(), palette(), pressed, &face);

    // Centred across the inner face (the integer half of what is left over,
    // as the classic button places it, for the picture drawn unscaled),
    // against the top of the inner face; on a scaled screen from the screen
    // pixel where that place begins.
    const Faces& faces = faces_for_screen();
    const QImage& picture = pressed ? faces.pressed : faces.up;
    const int unscaled_width = int(std::lround(faces_.front().up.deviceIndependentSize().width()));
    const int inner_width = width() - 2 * frame_width;
    QPoint place(frame_width + (inner_width - unscaled_width) / 2, frame_width);
    if (pressed)
        place += QPoint(1, 1);
    const qreal scale = devicePixelRatioF();
    painter.drawImage(
        QPointF(std::floor(place.x() * scale) / scale, std::floor(place.y() * scale) / scale),
        picture);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            rect().adjusted(frame_width + 1, frame_width + 1, -frame_width - 1, -frame_width - 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void PictureButtonWidget::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key already (pressed on press, clicked on
    // release); Enter and Return click at once, as they do a push button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace duskline::platform::qt
