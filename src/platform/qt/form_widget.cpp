#include "form_widget.h"

#include <algorithm>
#include <memory>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include "events.h"
#include "offered_pictures.h"

namespace duskline::platform::qt {

FormWidget::FormWidget(int designed_client_width, int designed_client_height,
                       const std::function<void()>& on_resize,
                       const std::function<void()>& on_close)
    : on_resize_(on_resize), on_close_(on_close), designed_width_(designed_client_width),
      designed_height_(designed_client_height), client_width_(designed_client_width),
      client_height_(designed_client_height) {
    resize(client_width_, client_height_);
}

void FormWidget::take_drops(const std::function<bool()>& accepts_drop, const DropHandler& on_drop) {
    accepts_drop_ = &accepts_drop;
    on_drop_ = &on_drop;
    setAcceptDrops(true);
}

void FormWidget::set_client_width(int width) {
    set_client_size(width, client_height_);
}

void FormWidget::set_client_height(int height) {
    set_client_size(client_width_, height);
}

void FormWidget::set_client_size(int width, int height) {
    if (width == client_width_ && height == client_height_)
        return;
    client_width_ = width;
    client_height_ = height;
    resize(client_width_, client_height_);
    size_changed();
    call_directly([&] { dispatch(on_resize_); });
}

void FormWidget::anchor(QWidget* control, Anchor anchor) {
    anchored_.push_back({control, anchor, control->x(), control->y()});
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The echo of a size the program set has already been handled by the setter.
    const QSize size = event->size();
    if (size.width() == client_width_ && size.height() == client_height_)
        return;
    client_width_ = size.width();
    client_height_ = size.height();
    size_changed();
    dispatch(on_resize_);
}

void FormWidget::size_changed() {
    // A bottom anchor keeps the designed distance from the bottom edge,
    // designed_height - designed_top; a right anchor likewise from the right.
    for (const Anchored& a : anchored_) {
        switch (a.anchor) {
        case Anchor::left_top:
            break;
        case Anchor::left_bottom:
            a.control->move(a.control->x(), client_height_ - (designed_height_ - a.designed_top));
            break;
        case Anchor::right_bottom:
            a.control->move(client_width_ - (designed_width_ - a.designed_left),
                            client_height_ - (designed_height_ - a.designed_top));
            break;
        }
    }
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!centre_pending_ || event->spontaneous())
        return;
    centre_pending_ = false;
    centre_on_screen();
    frame_check_pending_ = true;
}

void FormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !frame_check_pending_ || !isActiveWindow())
        return;
    frame_check_pending_ = false;
    // Centre again only if the frame turned out other than it was taken to be
    // and nobody has moved the window since.
    if (frameGeometry().size() != centred_frame_size_ && pos() == centred_position_)
        centre_on_screen();
}

void FormWidget::closeEvent(QCloseEvent* event) {
    dispatch(on_close_);
    event->accept();
}

// Only as a copy: a move would have a file manager delete the file it
// dragged, so a drag that allows no copy is refused.
bool FormWidget::takes_drop(const QDropEvent& event) const {
    return (event.possibleActions() & Qt::CopyAction) && event.mimeData() != nullptr &&
           accepts_drop_ != nullptr && *accepts_drop_ &&
           offers_picture_or_addresses(*event.mimeData()) && (*accepts_drop_)();
}

void FormWidget::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

// Asked again as the drag moves: a run may have begun since it entered.
void FormWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (takes_drop(*event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWidget::dropEvent(QDropEvent* event) {
    if (!takes_drop(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The data is copied now, and read once the drop has been answered: the
    // program that dragged it waits for that answer, while reading may take
    // a while and a failure's message waits for the user.
    std::shared_ptr<const QMimeData> dropped = copy_of_offered_picture(*event->mimeData());
    QMetaObject::invokeMethod(
        this,
        [this, dropped] {
            if (!*on_drop_)
                return;
            dispatch([&] {
                (*on_drop_)([&] { return read_offered_picture(*dropped, FileOrigin::dropped); });
            });
        },
        Qt::QueuedConnection);
}

void FormWidget::centre_on_screen() {
    centred_frame_size_ = frameGeometry().size();
    centred_position_ = screen_centred_position(centred_frame_size_);
    move(centred_position_);
}

QPoint screen_centred_position(const QSize& frame_size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint(0, 0);
    // A window larger than the screen goes to its top or left edge.
    const QRect area = screen->geometry();
    return QPoint(area.x() + std::max(0, (area.width() - frame_size.width()) / 2),
                  area.y() + std::max(0, (area.height() - frame_size.height()) / 2));
}

} // namespace duskline::platform::qt
