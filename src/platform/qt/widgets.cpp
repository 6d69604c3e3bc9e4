/*
 * Turns the program's font and colour descriptions into Qt ones and builds the plain controls at
 * fixed geometry, outside any layout. Windows, labels, panels and check boxes paint their own
 * background through auto-fill. Push buttons keep a reference to their handler and run it through
 * dispatch() on every click, whether from the mouse, the keyboard or code.
 */
#include "widgets.h"

#include <QKeyEvent>

#include "control.h"
#include "events.h"

namespace duskline::platform::qt {

QFont pixel_font(const QString& family, int pixel_height, bool bold) {
    QFont font(family);
    font.setPixelSize(pixel_height); // the em height, without internal leading
    font.setBold(bold);
    return font;
}

QFont qfont(const Font& font) {
    return pixel_font(QString::fromStdString(font.family), font.pixels, font.bold);
}

QColor qcolour(Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

void dress_window(QWidget* window, const std::string& title, Colour background) {
    window->setWindowTitle(QString::fromStdString(title));
    // The accessible name is the title after spoken_title(), which drops leading, trailing and
    // repeated spaces.
    window->setAccessibleName(QString::fromStdString(spoken_title(title)));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, qcolour(background));
    window->setPalette(palette);
    // Without auto-fill, the Window colour set above would not be painted behind the window's
    // children.
    window->setAutoFillBackground(true);
}

QLabel* make_label(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font,
                   const QColor& text_colour, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(bounds); // outside any layout, so it never sizes itself to the text
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(alignment);
    // Only the text colour is the label's own; the background it fills comes
    // from the parent's palette.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, text_colour);
    label->setPalette(colours);
    label->setAutoFillBackground(true);
    return label;
}

PushButtonWidget::PushButtonWidget(QWidget* parent, const QRect& bounds, const QString& text,
                                   const QFont& font, const std::function<void()>& on_click)
    : QPushButton(text, parent) {
    setGeometry(bounds);
    setFont(font);
    // on_click is captured by reference, not copied, so it must outlive the button; each clicked
    // signal runs it through dispatch().
    connect(this, &QAbstractButton::clicked, this, [&on_click] { dispatch(on_click); });
}

void PushButtonWidget::click_from_program() {
    // click() emits clicked at once, so on_click runs through the connection above inside
    // call_directly(), before this returns.
    call_directly([&] { click(); });
}

void PushButtonWidget::keyPressEvent(QKeyEvent* event) {
    // Only the first press of Enter or Return clicks; auto-repeats while the key is held go to
    // QPushButton unhandled here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        // Accepting the event keeps the key from propagating to the parent widget.
        event->accept();
        click();
        return;
    }
    // All other keys, Space among them, keep QPushButton's own handling.
    QPushButton::keyPressEvent(event);
}

QWidget* make_panel(QWidget* parent, const QRect& bounds, const QColor& colour) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(bounds);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colour);
    panel->setPalette(colours);
    panel->setAutoFillBackground(true);
    // The panel never takes keyboard focus, so Tab passes over it.
    panel->setFocusPolicy(Qt::NoFocus);
    return panel;
}

QCheckBox* make_check_box(QWidget* parent, const QRect& bounds, bool checked, const QFont& font) {
    auto* box = new QCheckBox(parent);
    box->setGeometry(bounds);
    box->setTristate(false);
    box->setChecked(checked);
    box->setFont(font);
    box->setAutoFillBackground(true); // with the parent's window colour
    return box;
}

} // namespace duskline::platform::qt
