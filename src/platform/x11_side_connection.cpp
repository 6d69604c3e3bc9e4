/*
 * Opens a second connection to the display named by the environment, and keeps it only when a
 * window name written on it can be read back through Qt's connection, so both reach the same
 * server. The socket notifier passes each arriving event to the handler, with a guard against
 * re-entry. Transfers call watch and unwatch in pairs for each receiver window, and the count per
 * window decides when the event mask is set and cleared. Closing the connection removes its window
 * and masks.
 */
#include "x11_side_connection.h"

#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>

namespace duskline::platform {
namespace {

// A window ID belongs to a connection when its bits outside the resource mask equal that
// connection's base: with base 0x04000000 and mask 0x001FFFFF, window 0x04000123 is made by it.
bool made_by(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Waiting for a reply means the server has processed every earlier request on this connection; the
// reply itself is discarded.
void round_trip(xcb_connection_t* connection) {
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Whether Qt's connection sees the window as this connection made it: the
// display named by the environment may not be the one Qt was told to use.
bool same_server(xcb_connection_t* connection, xcb_connection_t* qt_connection,
                 xcb_window_t window) {
    // The process ID sets this window's name apart from the name of a window with the same ID on
    // some other server.
    const QByteArray name =
        "duskline clipboard " + QByteArray::number(QCoreApplication::applicationPid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(name.size()), name.constData());
    // The server must have applied the name before Qt's connection asks for it, or the read could
    // miss it.
    round_trip(connection);
    // The length is in 4-byte units: up to 256 bytes, more than the name needs.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        qt_connection,
        xcb_get_property(qt_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64),
        nullptr);
    // No reply (the window does not exist on Qt's server) counts as another server.
    const bool same =
        reply != nullptr && QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                       xcb_get_property_value_length(reply)) == name;
    free(reply);
    return same;
}

} // namespace

std::unique_ptr<X11SideConnection> X11SideConnection::open(xcb_connection_t* qt_connection,
                                                           EventHandler handler) {
    // A null display name means the environment's display; a failed connect still returns an
    // object that must be disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11SideConnection> side(
        new X11SideConnection(connection, qt_connection, std::move(handler)));
    // Destroying side on this path disconnects it.
    if (!same_server(connection, qt_connection, side->window_))
        return nullptr;
    return side;
}

X11SideConnection::X11SideConnection(xcb_connection_t* connection, xcb_connection_t* qt_connection,
                                     EventHandler handler)
    : connection_(connection), qt_connection_(qt_connection), window_(xcb_generate_id(connection)),
      handler_(std::move(handler)),
      notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Input-only, 1 by 1 and never mapped, on the first screen's root.
    xcb_create_window(connection, 0, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    connect(&notifier_, &QSocketNotifier::activated, this, &X11SideConnection::take_events);
}

X11SideConnection::~X11SideConnection() {
    // The server forgets this connection's window and masks with it.
    xcb_disconnect(connection_);
}

bool X11SideConnection::root_or_program_window(xcb_window_t window) const {
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_)); roots.rem != 0;
         xcb_screen_next(&roots))
        if (roots.data->root == window)
            return true;
    return made_by(connection_, window) || made_by(qt_connection_, window);
}

void X11SideConnection::take_events() {
    // The handler may call sync(), which calls back in here.
    if (taking_events_) // the loop below takes those that come meanwhile
        return;
    taking_events_ = true;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handler_(*event);
        free(event);
    }
    taking_events_ = false;
    // A broken connection keeps its socket readable, which would fire the notifier endlessly.
    if (xcb_connection_has_error(connection_) != 0)
        notifier_.setEnabled(false);
}

void X11SideConnection::sync() {
    round_trip(connection_);
    take_events();
}

void X11SideConnection::watch(xcb_window_t window) {
    // Only the first transfer to a window sets the mask; later ones just count.
    if (watchers_[window]++ == 0)
        set_event_mask(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void X11SideConnection::unwatch(xcb_window_t window) {
    const auto watched = watchers_.find(window);
    // An unknown window, or one that other transfers still watch, keeps its mask.
    if (watched == watchers_.end() || --watched->second > 0)
        return;
    watchers_.erase(watched);
    set_event_mask(window, XCB_EVENT_MASK_NO_EVENT);
}

void X11SideConnection::forget(xcb_window_t window) {
    watchers_.erase(window);
}

void X11SideConnection::set_event_mask(xcb_window_t window, uint32_t mask) {
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace duskline::platform
