#include "x11_picture_sender.h"

#ifdef DUSKLINE_HAVE_XCB

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "picture_mime_data.h"
#include "x11_side_connection.h"

namespace duskline::platform {
namespace {

// Bytes handed over at a time: small enough that writing them never holds up
// the window and that the server and the receiver reuse the memory of the
// last piece, large enough that the round trips between pieces cost little.
constexpr uint32_t piece_bytes = uint32_t(1) << 20;
// How often a request waiting for its bytes looks again.
constexpr int bytes_poll_ms = 2;
// A receiver that takes no piece for this long has gone away; while the
// program ends, sooner.
constexpr qint64 give_up_ms = 10'000;
constexpr qint64 give_up_while_ending_ms = 2'000;
// While the program ends: a clipboard manager saving the contents is waited
// for while the clipboard is busy or a format is still being encoded, until it has
// been quiet this long, and never longer than the second bound.
constexpr qint64 manager_quiet_ms = 5'000;
constexpr qint64 ending_at_most_ms = 30'000;
// The most formats one request for several at once (MULTIPLE) may name.
constexpr uint32_t most_pairs = 256;

class PictureSender : public QObject, public QAbstractNativeEventFilter {
  public:
    // Lives as long as the application, which ends it before Qt's own
    // clipboard. Check connected() before use.
    PictureSender(xcb_connection_t* qt_connection, QObject* parent);

    bool connected() const { return side_ != nullptr; }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    // One request being answered: first waiting for its bytes, then (for
    // more than a piece) handing them over a piece at a time. Each watches
    // its receiver's window until it ends.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t target;
        xcb_timestamp_t time;
        std::shared_future<QByteArray> coming;
        QByteArray bytes;    // once they are encoded
        qsizetype sent = -1; // bytes handed over; -1 until the answer is sent
        QElapsedTimer since_progress;
        // Of a request for several formats at once: that request's number,
        // and this format's place in its list; the request is answered once
        // each of its formats has been written or refused.
        uint64_t multiple = 0;
        size_t pair = 0;
    };
    // A request for several formats at once (MULTIPLE): the list of pairs of
    // format and property that the receiver named, where the formats refused
    // become None in the answer.
    struct Multiple {
        uint64_t number;
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_timestamp_t time;
        std::vector<xcb_atom_t> pairs;
    };

    bool take_request(const xcb_selection_request_event_t& request);
    bool take_multiple(const xcb_selection_request_event_t& request);
    // The pairs of format and property a request for several formats names.
    std::optional<std::vector<xcb_atom_t>> pairs_of(const xcb_selection_request_event_t& request);
    void add_transfer(const xcb_selection_request_event_t& request, xcb_atom_t target,
                      xcb_atom_t property, const std::shared_future<QByteArray>& coming,
                      uint64_t multiple, size_t pair);
    // The bytes of the format, on their way; nothing when the picture is not
    // offered in it, or Qt is to encode it (the encoder found no memory).
    std::optional<std::shared_future<QByteArray>> coming(const PictureMimeData& own,
                                                         xcb_atom_t target);
    void refuse_pair(const Transfer& transfer);
    void answer_multiples();
    // The format that the target names, if the picture is offered in it.
    std::optional<QString> offered_format(const PictureMimeData& own, xcb_atom_t target);
    bool acceptable(const xcb_selection_request_event_t& request) const;
    void take_side_event(const xcb_generic_event_t& event);
    void take_deleted_property(const xcb_property_notify_event_t& event);
    void take_owner(const xcb_xfixes_selection_notify_event_t& event);
    void end_transfers(const std::function<bool(Transfer&)>& which);
    void forget_window(xcb_window_t window);
    void move_on();
    // Answers the request once its bytes are there, and gives up on a
    // receiver gone silent; true when nothing remains to do.
    bool answer(Transfer& transfer);
    void notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                xcb_timestamp_t time);

    void end();
    void save_with_clipboard_manager();
    void leave_clipboard_to_manager();
    // Handles events until done() or the clipboard has been quiet for
    // quiet_ms.
    void handle_events_until(const std::function<bool()>& done, qint64 quiet_ms);
    xcb_window_t selection_owner(xcb_atom_t selection);
    xcb_atom_t atom(const char* name);

    std::unique_ptr<X11SideConnection> side_;
    xcb_atom_t clipboard_;
    xcb_atom_t incr_;
    xcb_atom_t multiple_;
    xcb_atom_t atom_pair_;
    QHash<xcb_atom_t, QString> formats_; // the offered formats' atoms, once known
    xcb_atom_t clipboard_manager_;
    xcb_atom_t save_targets_;
    uint32_t piece_ = piece_bytes;
    uint8_t owner_change_event_ = 0; // 0 when the server tells no owner changes
    xcb_timestamp_t owned_since_ = XCB_CURRENT_TIME;
    std::vector<Transfer> transfers_;
    std::vector<Multiple> multiples_;
    uint64_t multiples_made_ = 0;
    QTimer timer_;
    bool ending_ = false;
    QElapsedTimer since_activity_;
    std::optional<xcb_atom_t> manager_answer_;
};

// The picture the program holds the clipboard with, if it does.
const PictureMimeData* owned_picture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->ownsClipboard())
        return nullptr;
    return dynamic_cast<const PictureMimeData*>(clipboard->mimeData());
}

PictureSender::PictureSender(xcb_connection_t* qt_connection, QObject* parent)
    : QObject(parent),
      side_(X11SideConnection::open(qt_connection,
                                    [this](const xcb_generic_event_t& e) { take_side_event(e); })) {
    if (side_ == nullptr)
        return;
    xcb_connection_t* c = side_->get();
    clipboard_ = atom("CLIPBOARD");
    multiple_ = atom("MULTIPLE");
    atom_pair_ = atom("ATOM_PAIR");
    incr_ = atom("INCR");
    clipboard_manager_ = atom("CLIPBOARD_MANAGER");
    save_targets_ = atom("SAVE_TARGETS");
    // The largest request the server takes, in units of four bytes, less
    // room for the request's own fields.
    const uint64_t largest = uint64_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    piece_ = uint32_t(std::min<uint64_t>(piece_bytes, largest));

    // Requests dated before the program took the clipboard are refused: the
    // server tells when that was.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes != nullptr && xfixes->present != 0) {
        free(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        xcb_xfixes_select_selection_input(c, side_->window(), clipboard_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        owner_change_event_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    }
    // Watching from before Qt takes the clipboard.
    side_->sync();

    connect(&timer_, &QTimer::timeout, this, &PictureSender::move_on);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &PictureSender::end);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

xcb_atom_t PictureSender::atom(const char* name) {
    xcb_connection_t* c = side_->get();
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_NONE);
    free(reply);
    return atom;
}

xcb_window_t PictureSender::selection_owner(xcb_atom_t selection) {
    xcb_connection_t* c = side_->get();
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply != nullptr ? reply->owner : xcb_window_t(XCB_NONE);
    free(reply);
    side_->take_events();
    return owner;
}

// Events on Qt's connection.
bool PictureSender::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        since_activity_.start();
        return take_request(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
    case XCB_PROPERTY_NOTIFY: // Qt's own transfers moving on
        since_activity_.start();
        return false;
    default:
        return false;
    }
}

std::optional<QString> PictureSender::offered_format(const PictureMimeData& own,
                                                     xcb_atom_t target) {
    if (formats_.isEmpty()) {
        for (const QString& format : own.formats()) {
            const xcb_atom_t format_atom = atom(format.toLatin1().constData());
            if (format_atom != XCB_NONE)
                formats_.insert(format_atom, format);
        }
    }
    const auto found = formats_.constFind(target);
    if (found == formats_.constEnd() || !own.hasFormat(*found))
        return std::nullopt;
    return *found;
}

std::optional<std::shared_future<QByteArray>> PictureSender::coming(const PictureMimeData& own,
                                                                    xcb_atom_t target) {
    const std::optional<QString> format = offered_format(own, target);
    if (!format)
        return std::nullopt;
    if (*format != QLatin1String("image/png"))
        return own.encoding(*format);
    const std::shared_future<QByteArray> png = own.png_from_encoder();
    // When the encoder found no memory, Qt's own answer encodes again.
    if (png.wait_for(std::chrono::seconds(0)) == std::future_status::ready && png.get().isEmpty())
        return std::nullopt;
    return png;
}

bool PictureSender::take_request(const xcb_selection_request_event_t& request) {
    if (request.selection != clipboard_)
        return false;
    const PictureMimeData* own = owned_picture();
    if (own == nullptr)
        return false;
    if (request.target == multiple_ && multiple_ != XCB_NONE)
        return take_multiple(request);
    const std::optional<std::shared_future<QByteArray>> bytes = coming(*own, request.target);
    if (!bytes)
        return false;
    // What the server said before this request (the pieces taken, the
    // windows gone, the clipboard taken) is handled first: it arrives on the
    // other connection.
    side_->sync();
    // Requestors from before the property was named give none: the target
    // names it then.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    if (!acceptable(request))
        notify(request.requestor, request.target, XCB_NONE, request.time);
    else
        add_transfer(request, request.target, property, *bytes, 0, 0);
    move_on();
    return true;
}

// A request for several formats at once, as clipboard managers make: the
// formats of the picture are handed over as alone, the others refused. One
// that names none of the picture's is left to Qt.
bool PictureSender::take_multiple(const xcb_selection_request_event_t& request) {
    side_->sync();
    if (request.property == XCB_NONE || !acceptable(request)) {
        notify(request.requestor, request.target, XCB_NONE, request.time);
        move_on();
        return true;
    }
    std::optional<std::vector<xcb_atom_t>> pairs = pairs_of(request);
    if (!pairs)
        return false;
    const PictureMimeData* own = owned_picture();
    std::vector<std::optional<std::shared_future<QByteArray>>> bytes;
    for (size_t i = 0; i < pairs->size(); i += 2)
        bytes.push_back(coming(*own, (*pairs)[i]));
    if (std::none_of(bytes.begin(), bytes.end(), [](const auto& b) { return b.has_value(); }))
        return false;
    const uint64_t number = ++multiples_made_;
    multiples_.push_back({number, request.requestor, request.property, request.time, *pairs});
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] && (*pairs)[2 * i + 1] != XCB_NONE)
            add_transfer(request, (*pairs)[2 * i], (*pairs)[2 * i + 1], *bytes[i], number, i);
        else
            multiples_.back().pairs[2 * i] = XCB_NONE;
    }
    move_on();
    return true;
}

std::optional<std::vector<xcb_atom_t>>
PictureSender::pairs_of(const xcb_selection_request_event_t& request) {
    xcb_connection_t* c = side_->get();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, request.requestor, request.property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 2 * most_pairs),
                               nullptr);
    side_->take_events();
    if (reply == nullptr)
        return std::nullopt;
    std::optional<std::vector<xcb_atom_t>> pairs;
    const auto count = size_t(xcb_get_property_value_length(reply)) / sizeof(xcb_atom_t);
    if (reply->format == 32 && reply->bytes_after == 0 && count % 2 == 0 && count > 0) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        pairs.emplace(atoms, atoms + count);
    }
    free(reply);
    return pairs;
}

void PictureSender::add_transfer(const xcb_selection_request_event_t& request, xcb_atom_t target,
                                 xcb_atom_t property, const std::shared_future<QByteArray>& coming,
                                 uint64_t multiple, size_t pair) {
    // A receiver that asks again into the same property has given up on the
    // last answer (or is another one with the same window, the first having
    // ended): what it deletes now is for the new one.
    end_transfers(
        [&](Transfer& t) { return t.requestor == request.requestor && t.property == property; });
    side_->watch(request.requestor);
    transfers_.push_back(
        {request.requestor, property, target, request.time, coming, {}, -1, {}, multiple, pair});
    transfers_.back().since_progress.start();
}

bool PictureSender::acceptable(const xcb_selection_request_event_t& request) const {
    // Handing data to a root window or to the program's own would change
    // what is watched there.
    if (side_->root_or_program_window(request.requestor))
        return false;
    // A request dated before the program took the clipboard was meant for
    // the one that held it then.
    return request.time == XCB_CURRENT_TIME || owned_since_ == XCB_CURRENT_TIME ||
           request.time >= owned_since_;
}

// Events on the side connection.
void PictureSender::take_side_event(const xcb_generic_event_t& event) {
    since_activity_.start();
    const uint8_t type = event.response_type & 0x7f;
    if (type == 0) { // an error: a window that went before it was written to
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        if (error.error_code == XCB_WINDOW)
            forget_window(error.resource_id);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        take_deleted_property(reinterpret_cast<const xcb_property_notify_event_t&>(event));
    } else if (type == XCB_DESTROY_NOTIFY) {
        forget_window(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor == side_->window() && notify.selection == clipboard_manager_)
            manager_answer_ = notify.property;
    } else if (owner_change_event_ != 0 && type == owner_change_event_) {
        take_owner(reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event));
    }
}

void PictureSender::take_owner(const xcb_xfixes_selection_notify_event_t& event) {
    if (event.selection == clipboard_ && side_->root_or_program_window(event.owner))
        owned_since_ = event.selection_timestamp;
}

// The receiver deleted the property: it has taken the last piece and wants
// the next.
void PictureSender::take_deleted_property(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE)
        return;
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.sent >= 0 && t.requestor == event.window && t.property == event.atom;
        });
    if (transfer == transfers_.end())
        return;
    // The last piece is an empty one, which ends the transfer.
    const auto size =
        uint32_t(std::min<qsizetype>(piece_, transfer->bytes.size() - transfer->sent));
    xcb_change_property(side_->get(), XCB_PROP_MODE_REPLACE, transfer->requestor,
                        transfer->property, transfer->target, 8, size,
                        transfer->bytes.constData() + transfer->sent);
    transfer->sent += size;
    transfer->since_progress.start();
    if (size == 0) {
        side_->unwatch(transfer->requestor);
        transfers_.erase(transfer);
    }
    xcb_flush(side_->get());
}

void PictureSender::end_transfers(const std::function<bool(Transfer&)>& which) {
    std::erase_if(transfers_, [&](Transfer& transfer) {
        if (!which(transfer))
            return false;
        side_->unwatch(transfer.requestor);
        return true;
    });
}

// The window is gone, and its transfers with it.
void PictureSender::forget_window(xcb_window_t window) {
    side_->forget(window);
    std::erase_if(transfers_, [window](const Transfer& t) { return t.requestor == window; });
    std::erase_if(multiples_, [window](const Multiple& m) { return m.requestor == window; });
}

void PictureSender::move_on() {
    end_transfers([this](Transfer& transfer) { return answer(transfer); });
    answer_multiples();
    xcb_flush(side_->get());
    const bool waiting = std::any_of(transfers_.begin(), transfers_.end(),
                                     [](const Transfer& t) { return t.sent < 0; });
    if (transfers_.empty())
        timer_.stop();
    else
        timer_.start(waiting ? bytes_poll_ms : 1000);
    side_->take_events();
}

bool PictureSender::answer(Transfer& transfer) {
    if (transfer.sent >= 0)
        return transfer.since_progress.elapsed() >=
               (ending_ ? give_up_while_ending_ms : give_up_ms);
    const bool ready =
        transfer.coming.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    // While the program ends, a request waiting for its bytes is refused:
    // the PNG's encoder is stopped, and the receiver would wait for ever.
    if (!ready && !ending_)
        return false;
    transfer.bytes = ready ? transfer.coming.get() : QByteArray();
    if (transfer.bytes.isEmpty()) { // stopped, no memory, or not written: refused
        if (transfer.multiple != 0)
            refuse_pair(transfer);
        else
            notify(transfer.requestor, transfer.target, XCB_NONE, transfer.time);
        return true;
    }
    xcb_connection_t* c = side_->get();
    if (transfer.bytes.size() <= piece_) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                            transfer.target, 8, uint32_t(transfer.bytes.size()),
                            transfer.bytes.constData());
        if (transfer.multiple == 0)
            notify(transfer.requestor, transfer.target, transfer.property, transfer.time);
        return true;
    }
    // The receiver learns the size, deletes the property, and so asks for
    // the first piece.
    const auto size = uint32_t(std::min<qsizetype>(transfer.bytes.size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, incr_, 32,
                        1, &size);
    if (transfer.multiple == 0)
        notify(transfer.requestor, transfer.target, transfer.property, transfer.time);
    transfer.sent = 0;
    transfer.since_progress.start();
    return false;
}

void PictureSender::refuse_pair(const Transfer& transfer) {
    for (Multiple& m : multiples_)
        if (m.number == transfer.multiple)
            m.pairs[2 * transfer.pair] = XCB_NONE;
}

// The requests for several formats whose formats have all been written,
// announced (INCR) or refused are answered, with the refused ones None.
void PictureSender::answer_multiples() {
    std::erase_if(multiples_, [this](const Multiple& m) {
        if (std::any_of(transfers_.begin(), transfers_.end(),
                        [&m](const Transfer& t) { return t.multiple == m.number && t.sent < 0; }))
            return false;
        xcb_change_property(side_->get(), XCB_PROP_MODE_REPLACE, m.requestor, m.property,
                            atom_pair_, 32, uint32_t(m.pairs.size()), m.pairs.data());
        notify(m.requestor, multiple_, m.property, m.time);
        return true;
    });
}

void PictureSender::notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                           xcb_timestamp_t time) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = time;
    event.requestor = requestor;
    event.selection = clipboard_;
    event.target = target;
    event.property = property;
    xcb_send_event(side_->get(), 0, requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}

// The application is about to end, its event loop still running.
void PictureSender::end() {
    if (ending_)
        return;
    save_with_clipboard_manager();
    ending_ = true;
    move_on();
    handle_events_until([this] { return transfers_.empty(); }, give_up_while_ending_ms);
}

// Asks the clipboard manager, if there is one, to save the clipboard's
// contents now, while this sender can still hand over the picture in pieces,
// and waits while it does.
void PictureSender::save_with_clipboard_manager() {
    if (owned_picture() == nullptr || clipboard_manager_ == XCB_NONE ||
        selection_owner(clipboard_manager_) == XCB_NONE)
        return;
    xcb_connection_t* c = side_->get();
    // No list of formats in the property: the manager saves every one.
    xcb_delete_property(c, side_->window(), save_targets_);
    xcb_convert_selection(c, side_->window(), clipboard_manager_, save_targets_, save_targets_,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    manager_answer_.reset();
    handle_events_until([this] { return manager_answer_.has_value(); }, manager_quiet_ms);
    if (manager_answer_.value_or(XCB_NONE) != XCB_NONE)
        leave_clipboard_to_manager();
}

// Qt's own save when the program ends would ask the manager to save again,
// and the manager would ask again for every format; Qt hands over no pieces
// then, and would refuse the PNG. So the program lets go of the clipboard
// now, as ending would, unless the manager has taken it already.
void PictureSender::leave_clipboard_to_manager() {
    if (side_->root_or_program_window(selection_owner(clipboard_)))
        QGuiApplication::clipboard()->clear();
    else // Qt learns that it lost the clipboard
        handle_events_until([] { return owned_picture() == nullptr; }, 1000);
}

void PictureSender::handle_events_until(const std::function<bool()>& done, qint64 quiet_ms) {
    QTimer wake; // looks at done() now and then, events or not
    wake.start(20);
    QElapsedTimer since_start;
    since_start.start();
    since_activity_.start();
    while (!done() && since_start.elapsed() < ending_at_most_ms) {
        // Waiting for the bytes is not quiet: the answer is coming.
        if (std::any_of(transfers_.begin(), transfers_.end(),
                        [](const Transfer& t) { return t.sent < 0; }))
            since_activity_.start();
        if (since_activity_.elapsed() >= quiet_ms)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void answer_picture_requests_without_waiting() {
    static QPointer<PictureSender> sender;
    if (sender != nullptr)
        return;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    auto* created = new PictureSender(x11->connection(), qGuiApp);
    if (created->connected())
        sender = created;
    else
        delete created;
}

} // namespace duskline::platform

#else

namespace duskline::platform {

void answer_picture_requests_without_waiting() {}

} // namespace duskline::platform

#endif
