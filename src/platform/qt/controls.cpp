#include "controls.h"

#include "native.h"
#include "progress_bar_widget.h"
#include "widgets.h"

namespace duskline::platform {

namespace {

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

} // namespace

Label::Label(Control& parent, Rect bounds, const std::string& text, const Font& font,
             Colour text_colour, TextAlign align) {
    attach(std::make_unique<Native>(qt::make_label(qt::widget(parent), qt::qrect(bounds),
                                                   QString::fromStdString(text), qt::qfont(font),
                                                   qt::qcolour(text_colour), qt_alignment(align))));
}

std::string Label::text() const {
    return qt::widget_as<QLabel>(*this)->text().toStdString();
}

void Label::set_text(const std::string& text) {
    qt::widget_as<QLabel>(*this)->setText(QString::fromStdString(text));
}

PushButton::PushButton(Control& parent, Rect bounds, const std::string& text, const Font& font) {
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
