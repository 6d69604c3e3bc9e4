/*
 * Implements Form on a qt::FormWidget. The constructor builds the window, hands it the form's
 * on_resize, on_close, accepts_drop and on_drop by reference (so they must outlive it), and
 * attaches it. Size, anchoring and centring calls forward to that widget. The rest reads the frame
 * and screen from Qt and registers keyboard shortcuts whose handlers run through dispatch.
 */
#include "form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

#include "events.h"
#include "form_widget.h"
#include "native.h"
#include "widgets.h"

namespace duskline::platform {

namespace {

qt::FormWidget& form_widget(const Form& form) {
    return *qt::widget_as<qt::FormWidget>(form);
}

} // namespace

Form::Form(const std::string& title, int designed_client_width, int designed_client_height,
           Colour background) {
    auto* window =
        new qt::FormWidget(designed_client_width, designed_client_height, on_resize, on_close);
    window->take_drops(accepts_drop, on_drop);
    attach(std::make_unique<Native>(window));
    qt::dress_window(window, title, background);
}

int Form::client_width() const {
    return form_widget(*this).client_width();
}

int Form::client_height() const {
    return form_widget(*this).client_height();
}

void Form::set_client_width(int width) {
    form_widget(*this).set_client_width(width);
}

void Form::set_client_height(int height) {
    form_widget(*this).set_client_height(height);
}

void Form::anchor(Control& control, Anchor anchor) {
    form_widget(*this).anchor(qt::widget(control), anchor);
}

void Form::centre_when_first_shown() {
    form_widget(*this).centre_when_first_shown();
}

Rect Form::frame_bounds() const {
    const QRect frame = qt::widget(*this)->frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

double Form::refresh_rate() const {
    const QScreen* screen = qt::widget(*this)->screen();
    // Falls back to 60 when the window has no screen or the screen reports a rate below 1.
    return screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
}

void Form::add_shortcut(const std::string& keys, std::function<void()> handler) {
    QString sequence = QString::fromStdString(keys);
    QStringList sequences{sequence};
    // Return is the main keyboard's Enter; the keypad's is Enter to Qt.
    if (sequence.endsWith(QStringLiteral("Return")))
        sequences << sequence.chopped(6) + QStringLiteral("Enter");
    for (const QString& each : sequences) {
        auto* shortcut = new QShortcut(QKeySequence(each), qt::widget(*this));
        // The shortcut fires while this window is active. Holding the key down triggers the
        // handler once, not repeatedly.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [handler] { dispatch(handler); });
    }
}

void Form::close() {
    qt::widget(*this)->close();
}

Size primary_screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the size reported is 0 by 0.
    if (screen == nullptr)
        return {0, 0};
    const QRect area = screen->geometry();
    return {area.width(), area.height()};
}

} // namespace duskline::platform
