// The Qt widget behind a Form (form.h): a top-level window whose size is its
// client area, with the program's own notion of a size change.
//
// set_client_width() and set_client_height() that really change the size apply
// the anchors and run on_resize synchronously, before they return; setting the
// size it already has does nothing. A change made by the user or the window
// system (dragging the border, maximising) does the same once per real change,
// from the resize event. A failure in on_resize raised by a setter ends the
// setter's caller too (see events.h). Anchors as form.h says. Pictures and
// files' addresses dropped on the window go to the form's on_drop, read after
// the drop has been delivered.
#pragma once

#include <functional>
#include <vector>

#include <QDropEvent>
#include <QWidget>

#include "form.h"

namespace duskline::platform::qt {

// Where a window whose frame measures frame_size goes to stand centred on the
// primary screen: (screen - frame) / 2 each way, remainder dropped, raised to 0.
QPoint screen_centred_position(const QSize& frame_size);

class FormWidget : public QWidget {
  public:
    using DropHandler = std::function<void(const std::function<Picture()>&)>;

    // on_resize and on_close must outlive the window.
    FormWidget(int designed_client_width, int designed_client_height,
               const std::function<void()>& on_resize, const std::function<void()>& on_close);

    // Takes drops of pictures and files' addresses (form.h); the handlers
    // must outlive the window.
    void take_drops(const std::function<bool()>& accepts_drop, const DropHandler& on_drop);

    int client_width() const { return client_width_; }
    int client_height() const { return client_height_; }
    void set_client_width(int width);
    void set_client_height(int height);

    // Records the control's current (designed) place for the anchor rule.
    void anchor(QWidget* control, Anchor anchor);

    // Centres the window, frame included, on the primary screen the first time
    // it is shown: (screen - window) / 2 with the remainder dropped, raised to 0.
    void centre_when_first_shown() { centre_pending_ = true; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // One change of the client size, made by the program.
    void set_client_size(int width, int height);
    // Moves the anchored controls for the tracked client size.
    void size_changed();
    // Places the window, frame included, in the middle of the primary screen.
    void centre_on_screen();
    // Whether the drag would be taken now.
    bool takes_drop(const QDropEvent& event) const;

    const std::function<void()>& on_resize_;
    const std::function<void()>& on_close_;
    const std::function<bool()>* accepts_drop_ = nullptr;
    const DropHandler* on_drop_ = nullptr;
    int designed_width_, designed_height_;
    int client_width_, client_height_;
    bool centre_pending_ = false;
    // Some window systems tell the frame's size only once the window is on
    // screen; the centring is then done again at the first activation.
    bool frame_check_pending_ = false;
    QSize centred_frame_size_;
    QPoint centred_position_;
    struct Anchored {
        QWidget* control;
        Anchor anchor;
        int designed_left, designed_top;
    };
    std::vector<Anchored> anchored_;
};

} // namespace duskline::platform::qt
