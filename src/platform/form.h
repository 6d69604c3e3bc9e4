// A top-level window whose size is its client area, with the program's own
// notion of a size change.
//
// set_client_width() and set_client_height() that really change the size apply
// the anchors and run on_resize synchronously, before they return; setting the
// size it already has does nothing. A change made by the user or the window
// system (dragging the border, maximising) does the same once per real change,
// from the resize event. A failure in on_resize raised by a setter ends the
// setter's caller too (see events.h).
//
// Anchors are measured from the designed client area: a control anchored at
// the bottom keeps its designed distance from the bottom edge, one anchored at
// the right its designed distance from the right edge.
#pragma once

#include <functional>

#include <QWidget>

namespace duskline::platform {

enum class Anchor { left_top, left_bottom, right_bottom };

class Form : public QWidget {
public:
    Form(int designed_client_width, int designed_client_height, QWidget* parent = nullptr,
         Qt::WindowFlags flags = {});

    int client_width() const { return client_width_; }
    int client_height() const { return client_height_; }
    void set_client_width(int width);
    void set_client_height(int height);

    // Records the control's current (designed) place for the anchor rule.
    void anchor(QWidget* control, Anchor anchor);

    // Centres the window, frame included, on the primary screen the first time
    // it is shown: (screen - window) / 2 with the remainder dropped, raised to 0.
    void centre_when_first_shown() { centre_pending_ = true; }

    std::function<void()> on_resize;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void size_changed();

    int designed_width_, designed_height_;
    int client_width_, client_height_;
    bool centre_pending_ = false;
    struct Anchored {
        QWidget* control;
        Anchor anchor;
        int designed_left, designed_top;
    };
    std::vector<Anchored> anchored_;
};

} // namespace duskline::platform
