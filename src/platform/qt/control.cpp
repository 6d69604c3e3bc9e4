/*
 * Control forwards each request to the Qt widget held in its Native, which attach() installs.
 * Every method but attach dereferences native_, so a derived control's constructor attaches its
 * widget before anything else is called.
 */
#include "control.h"

#include <utility>

#include "native.h"

namespace duskline::platform {

Control::Control() = default;
Control::~Control() = default;

void Control::attach(std::unique_ptr<Native> native) {
    native_ = std::move(native);
}

// Qt's geometry is relative to the parent widget.
Rect Control::bounds() const {
    const QRect r = native_->widget->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void Control::move(int left, int top) {
    native_->widget->move(left, top);
}

void Control::resize(int width, int height) {
    native_->widget->resize(width, height);
}

void Control::set_accessible_name(const std::string& name) {
    native_->widget->setAccessibleName(QString::fromStdString(name));
}

void Control::set_accessible_description(const std::string& description) {
    native_->widget->setAccessibleDescription(QString::fromStdString(description));
}

void Control::show() {
    native_->widget->show();
}

void Control::hide() {
    native_->widget->hide();
}

bool Control::visible() const {
    return native_->widget->isVisible();
}

void Control::set_focus() {
    native_->widget->setFocus();
}

// unsetCursor makes the widget show its parent's cursor again.
void Control::set_wait_cursor(bool waiting) {
    if (waiting)
        native_->widget->setCursor(Qt::WaitCursor);
    else
        native_->widget->unsetCursor();
}

// Links neighbours in pairs: {a, b, c} sets a before b and b before c; fewer than two controls set
// nothing.
void set_tab_order(std::initializer_list<Control*> controls) {
    const Control* previous = nullptr;
    for (const Control* control : controls) {
        if (previous != nullptr)
            QWidget::setTabOrder(qt::widget(*previous), qt::widget(*control));
        previous = control;
    }
}

} // namespace duskline::platform
