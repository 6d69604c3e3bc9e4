// The Qt widgets behind the plain controls (controls.h), configured the
// classic way: fixed-size one-line labels, push buttons with click handlers,
// flat coloured panels, a two-state check box.
#pragma once

#include <functional>
#include <string>

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

#include "appearance.h"

namespace duskline::platform::qt {

// A font by family name, character (em) height in pixels, and weight.
QFont pixel_font(const QString& family, int pixel_height, bool bold);
QFont qfont(const Font& font);
QColor qcolour(Colour colour);

// Gives a window its title and fills it with its background colour.
void dress_window(QWidget* window, const std::string& title, Colour background);

// A fixed-size, one-line, opaque label filled with its parent's colour.
QLabel* make_label(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font,
                   const QColor& text_colour, Qt::Alignment alignment);

// A push button raising on_click for mouse clicks, the keyboard while it has
// the focus, and click_from_program(). on_click must outlive the button.
class PushButtonWidget : public QPushButton {
  public:
    PushButtonWidget(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font,
                     const std::function<void()>& on_click);
    // Clicks the button from code; a failure of on_click is thrown again here.
    void click_from_program();

  protected:
    // Enter and Return click the button that has the focus, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

// A plain filled rectangle without bevel or border that can hold controls.
QWidget* make_panel(QWidget* parent, const QRect& bounds, const QColor& colour);

// A two-state check box without caption.
QCheckBox* make_check_box(QWidget* parent, const QRect& bounds, bool checked, const QFont& font);

} // namespace duskline::platform::qt
