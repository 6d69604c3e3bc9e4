// A second connection to the X display server, for handing the clipboard's
// data to other programs.
//
// Handing data over in pieces means watching the receiver's window: for the
// deletion of each piece, and for the window's end. What a program watches
// on a window is one event mask per connection, and Qt sets its own mask on
// the windows it hands data to, and clears it when its transfer ends. On
// Qt's connection a transfer of ours and one of Qt's to the same window
// (a clipboard manager fetching PNG and BMP at once) would each undo what
// the other watches, and stall. This connection's masks are its own: it
// counts the transfers that watch a window and stops watching when the last
// one ends.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include <QObject>
#include <QSocketNotifier>
#include <xcb/xcb.h>

namespace duskline::platform {

class X11SideConnection : public QObject {
  public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    // Connects to the server that Qt's connection is connected to, and hands
    // the events that arrive to handler; null when that cannot be done.
    static std::unique_ptr<X11SideConnection> open(xcb_connection_t* qt_connection,
                                                   EventHandler handler);
    ~X11SideConnection() override;

    xcb_connection_t* get() const { return connection_; }
    // A window of its own, never shown, for asking other programs.
    xcb_window_t window() const { return window_; }
    // Whether the window is a root window or one of the program's own (made
    // on either connection).
    bool root_or_program_window(xcb_window_t window) const;

    // Hands every event that has arrived to the handler. The notifier does
    // this when the server writes; call it too after waiting for a reply or
    // writing much, when events may have been read ahead and wait unseen.
    void take_events();
    // A round trip, then take_events(): every event the server sent before
    // now has been handled.
    void sync();

    // Property changes and the end of the window are watched while any
    // transfer to it watches.
    void watch(xcb_window_t window);
    void unwatch(xcb_window_t window);
    // The window is gone: nothing to stop watching.
    void forget(xcb_window_t window);

  private:
    X11SideConnection(xcb_connection_t* connection, xcb_connection_t* qt_connection,
                      EventHandler handler);
    void set_event_mask(xcb_window_t window, uint32_t mask);

    xcb_connection_t* connection_;
    xcb_connection_t* qt_connection_;
    xcb_window_t window_;
    EventHandler handler_;
    QSocketNotifier notifier_;
    bool taking_events_ = false;
    std::unordered_map<xcb_window_t, int> watchers_;
};

} // namespace duskline::platform
