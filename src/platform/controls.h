// The plain controls of the program's windows, configured the classic way:
// fixed-size one-line labels, push buttons with click handlers, flat coloured
// panels, a smooth progress bar, a two-state check box.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

#include "progress_bar.h"

namespace duskline::platform {

// A font by family name, character (em) height in pixels, and weight.
QFont pixel_font(const QString& family, int pixel_height, bool bold);

// A fixed-size, one-line, opaque label filled with its parent's colour.
QLabel* make_label(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font,
                   const QColor& text_colour, Qt::Alignment alignment);

// A push button raising on_click for mouse clicks, the keyboard while it has
// the focus, and click_from_program().
class PushButton : public QPushButton {
  public:
    PushButton(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font);
    // Clicks the button from code; a failure of on_click is thrown again here.
    void click_from_program();
    std::function<void()> on_click;

  protected:
    // Enter and Return click the button that has the focus, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

// A plain filled rectangle without bevel or border that can hold controls.
QWidget* make_panel(QWidget* parent, const QRect& bounds, const QColor& colour);

// A horizontal progress bar drawn as one continuous bar; never takes focus.
ProgressBar* make_progress_bar(QWidget* parent, const QRect& bounds, int max);

// A two-state check box without caption.
QCheckBox* make_check_box(QWidget* parent, const QRect& bounds, bool checked, const QFont& font);

// Application-wide set-up: the classic unthemed "Windows" style with 24-pixel
// slider thumbs, fallbacks for the fonts the windows name, and the application
// title used as every message box's caption.
void set_up_application(const QString& title);

} // namespace duskline::platform
