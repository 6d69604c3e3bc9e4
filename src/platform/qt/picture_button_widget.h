// The Qt widget behind a PictureButton (picture_button.h), a button whose face
// shows a picture and no caption: a raised 2-pixel frame,
// drawn sunken while the mouse holds it pressed, with the picture moved one
// pixel right and down. The picture is made of four cells side by side (up,
// disabled, pressed, held down); the colour of a cell's bottom-left pixel is
// transparent. The cell is placed centred horizontally inside the frame and
// against the top of the inner face. It takes the keyboard focus from Tab,
// shows it with the style's focus frame, and Space, Enter and Return press it.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QImage>

namespace duskline::platform::qt {

class PictureButtonWidget : public QAbstractButton {
  public:
    // on_click must outlive the button.
    PictureButtonWidget(QWidget* parent, const QRect& bounds, const QImage& cells,
                        const std::function<void()>& on_click);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The up and pressed cells, their transparent colour already cleared.
    QImage up_face_;
    QImage pressed_face_;
};

} // namespace duskline::platform::qt
