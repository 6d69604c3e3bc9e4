/*
 * Builds the platform's labels, push buttons, panels, check boxes and progress bars on Qt widgets.
 * Each constructor makes its widget through the qt helpers and hands it to Control::attach; the
 * accessors then reach it through qt::widget_as with the type made here. A label also gets a
 * LabelClicks event filter, which turns a left press and a release inside the label into a
 * dispatched on_click.
 */
#include "controls.h"

#include <QMouseEvent>

#include "events.h"
#include "native.h"
#include "progress_bar_widget.h"
#include "widgets.h"

namespace duskline::platform {

namespace {

// The switch covers all four alignments; the return after it serves a value outside the enum.
Qt::Alignment qt_alignment(TextAlign align) {
    switch (align) {
    case TextAlign::left_top:
        return Qt::AlignLeft | Qt::AlignTop;
    case TextAlign::left_middle:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlign::left_bottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case TextAlign::right_bottom:
        return Qt::AlignRight | Qt::AlignBottom;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Passes a label's mouse clicks (press and release on it) to its on_click.
class LabelClicks : public QObject {
  public:
    // The filter's parent is the label, so Qt deletes it with the label. It holds a reference to
    // the handler, not a copy, so a handler set after construction is the one called.
    LabelClicks(QLabel* label, const std::function<void()>& on_click)
        : QObject(label), on_click_(on_click) {
        label->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        // With no handler the label lets presses and releases through to whatever lies beneath it.
        if (!on_click_)
            return false; // clicks go to what lies beneath
        if (event->type() == QEvent::MouseButtonPress) {
            // Taken, so that the release comes back to the label.
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return pressed_;
        }
        if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            const auto* release = static_cast<QMouseEvent*>(event);
            // A release outside the label, after dragging off it, clicks nothing but is still
            // consumed, since the press was taken.
            if (release->button() == Qt::LeftButton &&
                label->rect().contains(release->position().toPoint()))
                dispatch(on_click_);
            return true;
        }
        return false;
    }

  private:
    const std::function<void()>& on_click_;
    bool pressed_ = false;
};

} // namespace

Label::Label(Control& parent, Rect bounds, const std::string& text, const Font& font,
             Colour text_colour, TextAlign align) {
    attach(std::make_unique<Native>(qt::make_label(qt::widget(parent), qt::qrect(bounds),
                                                   QString::fromStdString(text), qt::qfont(font),
                                                   qt::qcolour(text_colour), qt_alignment(align))));
    // on_click is the label's own member, which LabelClicks reads on every release.
    new LabelClicks(qt::widget_as<QLabel>(*this), on_click);
}

std::string Label::text() const {
    return qt::widget_as<QLabel>(*this)->text().toStdString();
}

void Label::set_text(const std::string& text) {
    qt::widget_as<QLabel>(*this)->setText(QString::fromStdString(text));
}

PushButton::PushButton(Control& parent, Rect bounds, const std::string& text, const Font& font) {
    // The button is given on_click, so clicks reach it without a filter.
    attach(std::make_unique<Native>(new qt::PushButtonWidget(qt::widget(parent), qt::qrect(bounds),
                                                             QString::fromStdString(text),
                                                             qt::qfont(font), on_click)));
}

void PushButton::click_from_program() {
    qt::widget_as<qt::PushButtonWidget>(*this)->click_from_program();
}

Panel::Panel(Control& parent, Rect bounds, Colour colour) {
    attach(std::make_unique<Native>(
        qt::make_panel(qt::widget(parent), qt::qrect(bounds), qt::qcolour(colour))));
}

// Presses and moves over the panel reach the widgets beneath it.
void Panel::let_pointer_through() {
    qt::widget(*this)->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CheckBox::CheckBox(Control& parent, Rect bounds, bool checked, const Font& font) {
    attach(std::make_unique<Native>(
        qt::make_check_box(qt::widget(parent), qt::qrect(bounds), checked, qt::qfont(font))));
}

bool CheckBox::checked() const {
    return qt::widget_as<QCheckBox>(*this)->isChecked();
}

void CheckBox::set_checked(bool checked) {
    qt::widget_as<QCheckBox>(*this)->setChecked(checked);
}

ProgressBar::ProgressBar(Control& parent, Rect bounds, int maximum) {
    attach(std::make_unique<Native>(
        new qt::ProgressBarWidget(qt::widget(parent), qt::qrect(bounds), maximum)));
}

int ProgressBar::value() const {
    return qt::widget_as<qt::ProgressBarWidget>(*this)->value();
}

int ProgressBar::maximum() const {
    return qt::widget_as<qt::ProgressBarWidget>(*this)->maximum();
}

void ProgressBar::set_value(int value) {
    qt::widget_as<qt::ProgressBarWidget>(*this)->setValue(value);
}

void ProgressBar::set_maximum(int maximum) {
    qt::widget_as<qt::ProgressBarWidget>(*this)->setMaximum(maximum);
}

} // namespace duskline::platform
