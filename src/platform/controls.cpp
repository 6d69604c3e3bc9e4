#include "controls.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleFactory>

#include "events.h"

namespace duskline::platform {

namespace {

// Every slider's thumb is 24 pixels long along its track.
constexpr int slider_thumb_length = 24;

class ClassicStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return slider_thumb_length;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QFont pixel_font(const QString& family, int pixel_height, bool bold) {
    QFont font(family);
    font.setPixelSize(pixel_height); // the em height, without internal leading
    font.setBold(bold);
    return font;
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

PushButton::PushButton(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font)
    : QPushButton(text, parent) {
    setGeometry(bounds);
    setFont(font);
    connect(this, &QAbstractButton::clicked, this, [this] { dispatch(on_click); });
}

void PushButton::click_from_program() {
    call_directly([&] { click(); });
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

QWidget* make_panel(QWidget* parent, const QRect& bounds, const QColor& colour) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(bounds);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colour);
    panel->setPalette(colours);
    panel->setAutoFillBackground(true);
    panel->setFocusPolicy(Qt::NoFocus);
    return panel;
}

ProgressBar* make_progress_bar(QWidget* parent, const QRect& bounds, int max) {
    return new ProgressBar(parent, bounds, max);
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

void set_up_application(const QString& title) {
    // The proxy takes ownership of the base style, the application of the proxy.
    QApplication::setStyle(new ClassicStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    // Only the name: a display name would be appended to every window caption
    // by some window systems. applicationDisplayName() falls back to it.
    QCoreApplication::setApplicationName(title);
    // Metric-compatible or nearest faces where the named fonts are missing.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

} // namespace duskline::platform
