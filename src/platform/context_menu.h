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

    class Native;

  private:
    std::unique_ptr<Native> native_;
};

} // namespace duskline::platform
