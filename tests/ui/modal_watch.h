// Answers the modal windows a test opens. While a ModalWatch lives, every modal
// window that appears (a message box, a dialog) is recorded as the user would
// see it and answered: by the next answer queued with then(), or else by a
// message box's "OK" button (Esc when asked to) or by closing the window.
// Each front end watches in its own way (qt/, win32/).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"

namespace duskline::test {

enum class BoxIcon { none, stop, other };

struct SeenModal {
    std::string title;
    std::string text; // a message box's text, a file dialog's file; empty for other windows
    BoxIcon icon = BoxIcon::none;
    std::vector<std::string> buttons;
    bool message_box = false;
    bool ok_is_default = false;
    bool ok_is_escape = false; // told by the Qt front end only
    platform::Rect frame;
    bool closed_by_escape = false;
    // A context menu, dismissed unless answered otherwise; buttons holds its
    // items, each with its keys after a tab ("copy image\tCtrl+C").
    bool menu = false;
};

class ModalWatch {
  public:
    struct Answer {
        bool close = false; // the close box
        std::string button; // or a click on this button
        int tabs = -1;      // or Tab pressed this often, then Enter
        std::string file;   // or this path given to a file dialog, which is then accepted
    };

    explicit ModalWatch(bool answer_with_escape = false);
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    void then(Answer answer) { answers.push_back(std::move(answer)); }

    static Answer click(const std::string& button_text) { return {false, button_text, -1, {}}; }
    static Answer close_window() { return {true, {}, -1, {}}; }
    static Answer tabs_then_enter(int tabs) { return {false, {}, tabs, {}}; }
    static Answer choose_file(const std::string& path) { return {false, {}, -1, path}; }

    std::vector<SeenModal> seen;

    // For the front end's watcher.
    const bool answer_with_escape;
    std::deque<Answer> answers;
    class Watcher;

  private:
    std::unique_ptr<Watcher> watcher_;
};

} // namespace duskline::test
