#include "x11_png_sender.h"

#ifdef DUSKLINE_HAVE_XCB

#include <algorithm>
#include <future>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <xcb/xcb.h>

#include "picture_mime_data.h"

namespace duskline::platform {
namespace {

// Bytes handed over at a time: small enough that writing them never holds up
// the window and that the server and the receiver reuse the memory of the
// last piece, large enough that the round trips between pieces cost little.
constexpr uint32_t piece_bytes = uint32_t(1) << 20;
// How often a request waiting for the encoder looks again.
constexpr int encoder_poll_ms = 2;
// A receiver that takes no piece for this long has gone away.
constexpr qint64 give_up_ms = 10'000;

class PngSender : public QObject, public QAbstractNativeEventFilter {
  public:
    // Lives as long as the application, which ends it before Qt's own
    // clipboard, so Qt alone answers while a clipboard manager saves the
    // contents. Transfers still under way then are left to end as the
    // receiver finds fit: the server forgets what the program watched when it
    // disconnects.
    PngSender(xcb_connection_t* connection, QObject* parent);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    // One request being answered: first waiting for the encoder, then (for a
    // PNG larger than a piece) handing it over a piece at a time.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_timestamp_t time;
        std::shared_future<QByteArray> png;
        QByteArray bytes;    // once the encoder has finished
        qsizetype sent = -1; // bytes handed over; -1 until the answer is sent
        QElapsedTimer since_progress;
    };

    bool take_request(const xcb_selection_request_event_t& request);
    bool take_deleted_property(const xcb_property_notify_event_t& event);
    void move_on();
    // Answers the request once its PNG is there, and gives up on a receiver
    // gone silent; true when nothing remains to do.
    bool answer(Transfer& transfer);
    void notify(const Transfer& transfer, xcb_atom_t property);
    void watch_properties(xcb_window_t window, bool watch);
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection_;
    xcb_atom_t clipboard_;
    xcb_atom_t png_;
    xcb_atom_t incr_;
    uint32_t piece_;
    std::vector<Transfer> transfers_;
    QTimer timer_;
};

PngSender::PngSender(xcb_connection_t* connection, QObject* parent)
    : QObject(parent), connection_(connection), clipboard_(atom("CLIPBOARD")),
      png_(atom("image/png")), incr_(atom("INCR")) {
    // The largest request the server takes, in units of four bytes, less
    // room for the request's own fields.
    const uint64_t largest = uint64_t(xcb_get_maximum_request_length(connection)) * 4 - 64;
    piece_ = uint32_t(std::min<uint64_t>(piece_bytes, largest));
    connect(&timer_, &QTimer::timeout, this, &PngSender::move_on);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

xcb_atom_t PngSender::atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_NONE);
    free(reply);
    return atom;
}

bool PngSender::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        return take_request(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
    case XCB_PROPERTY_NOTIFY:
        return take_deleted_property(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
    default:
        return false;
    }
}

bool PngSender::take_request(const xcb_selection_request_event_t& request) {
    if (request.selection != clipboard_ || request.target != png_ || png_ == XCB_NONE)
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return false;
    const auto* own = dynamic_cast<const PictureMimeData*>(clipboard->mimeData());
    if (own == nullptr)
        return false;
    const std::shared_future<QByteArray> png = own->png_from_encoder();
    // When the encoder found no memory, Qt's own answer encodes again.
    if (png.wait_for(std::chrono::seconds(0)) == std::future_status::ready && png.get().isEmpty())
        return false;
    // Requestors from before the property was named give none: the target
    // names it then.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    transfers_.push_back({request.requestor, property, request.time, png, {}, -1, {}});
    transfers_.back().since_progress.start();
    move_on();
    return true;
}

// The receiver deleted the property: it has taken the last piece and wants
// the next.
bool PngSender::take_deleted_property(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE)
        return false;
    const auto transfer =
        std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.sent >= 0 && t.requestor == event.window && t.property == event.atom;
        });
    if (transfer == transfers_.end())
        return false;
    // The last piece is an empty one, which ends the transfer.
    const auto size =
        uint32_t(std::min<qsizetype>(piece_, transfer->bytes.size() - transfer->sent));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
                        png_, 8, size, transfer->bytes.constData() + transfer->sent);
    transfer->sent += size;
    transfer->since_progress.start();
    if (size == 0) {
        watch_properties(transfer->requestor, false);
        transfers_.erase(transfer);
        move_on();
    }
    xcb_flush(connection_);
    return true;
}

void PngSender::move_on() {
    std::erase_if(transfers_, [this](Transfer& transfer) { return answer(transfer); });
    xcb_flush(connection_);
    const bool waiting = std::any_of(transfers_.begin(), transfers_.end(),
                                     [](const Transfer& t) { return t.sent < 0; });
    if (transfers_.empty())
        timer_.stop();
    else
        timer_.start(waiting ? encoder_poll_ms : 1000);
}

bool PngSender::answer(Transfer& transfer) {
    if (transfer.sent >= 0) {
        if (transfer.since_progress.elapsed() < give_up_ms)
            return false;
        watch_properties(transfer.requestor, false);
        return true;
    }
    if (transfer.png.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    transfer.bytes = transfer.png.get();
    if (transfer.bytes.isEmpty()) { // stopped, or no memory: refused
        notify(transfer, XCB_NONE);
        return true;
    }
    if (transfer.bytes.size() <= piece_) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer.requestor,
                            transfer.property, png_, 8, uint32_t(transfer.bytes.size()),
                            transfer.bytes.constData());
        notify(transfer, transfer.property);
        return true;
    }
    // The receiver learns the size, deletes the property, and so asks for
    // the first piece.
    watch_properties(transfer.requestor, true);
    const auto size = uint32_t(std::min<qsizetype>(transfer.bytes.size(), UINT32_MAX));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                        incr_, 32, 1, &size);
    notify(transfer, transfer.property);
    transfer.sent = 0;
    transfer.since_progress.start();
    return false;
}

void PngSender::notify(const Transfer& transfer, xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = transfer.time;
    event.requestor = transfer.requestor;
    event.selection = clipboard_;
    event.target = png_;
    event.property = property;
    xcb_send_event(connection_, 0, transfer.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}

void PngSender::watch_properties(xcb_window_t window, bool watch) {
    const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

void answer_png_requests_without_waiting() {
    static QPointer<PngSender> sender;
    if (sender != nullptr)
        return;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr)
        sender = new PngSender(x11->connection(), qGuiApp);
}

} // namespace duskline::platform

#else

namespace duskline::platform {

void answer_png_requests_without_waiting() {}

} // namespace duskline::platform

#endif
