// The Qt widget behind a PictureButton (picture_button.h), a button whose face
// shows a picture and no caption: a raised 2-pixel frame,
// drawn sunken while the mouse holds it pressed, with the picture moved one
// pixel right and down. The picture is made of four cells side by side (up,
// disabled, pressed, held down); the colour of a cell's bottom-left pixel is
// transparent. The cell is placed centred horizontally inside the frame and
// against the top of the inner face. It takes the keyboard focus from Tab,
// shows it with the style's focus frame, and Space, Enter and Return press it.
// On a scaled screen it draws the cells made for the screen's scale (or the
// nearest larger scale) at the screen's resolution.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QImage>

namespace duskline::platform::qt {

class PictureButtonWidget : public QAbstractButton {
  public:
    // The picture drawn for one screen scale; the first given is for 1.
    struct Cells {
        qreal scale;
        QImage image;
    };

    // on_click must outlive the button.
    PictureButtonWidget(QWidget* parent, const QRect& bounds, const std::vector<Cells>& cells,
                        const std::function<void()>& on_click);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The up and pressed cells for one scale, their transparent colour
    // already cleared, each knowing the scale it was drawn for.
    struct Faces {
        QImage up;
        QImage pressed;
    };
    // Those drawn for the screen's scale now.
    const Faces& faces_for_screen() const;

    std::vector<Faces> faces_; // smallest scale first
};

} // namespace duskline::platform::qt
