// The menu a right click (or the keyboard's menu key, or Shift+F10) opens on
// a control: commands with their shortcut shown beside them. Screen readers
// read each command by its text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "control.h"

namespace duskline::platform {

class ContextMenu {
  public:
    explicit ContextMenu(Control& owner);
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    // keys as Form::add_shortcut takes them ("Ctrl+S"), only shown: the
    // window's shortcut does the work. handler is dispatched as an event.
    void add(const std::string& text, const std::string& keys, std::function<void()> handler);
    // A command that is on or off, shown with a check mark (screen readers
    // read it as a check item with its state), unchecked at first. The
    // handler sets the mark (set_checked) as the state it keeps says.
    // Returns the item, for set_checked.
    int add_check(const std::string& text, const std::string& keys, std::function<void()> handler);
    void set_checked(int item, bool checked);
    bool checked(int item) const;

    class Native;

  private:
    std::unique_ptr<Native> native_;
};

} // namespace duskline::platform
