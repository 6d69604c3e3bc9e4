#include "wayland_clipboard_source.h"

#ifdef DUSKLINE_HAVE_WAYLAND

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QPointer>
#include <fcntl.h>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

namespace duskline::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes written at a time, and what the pipe to a receiver is asked to
// hold: a large pipe lets the receiver read in long strides.
constexpr size_t piece_bytes = size_t(1) << 20;
// How often a transfer waiting for its bytes looks again.
constexpr int bytes_poll_ms = 2;
// A receiver that takes nothing for this long has gone away; while the
// program ends, the transfers under way get this long in all.
constexpr auto give_up_after = std::chrono::seconds(10);
constexpr auto ending_at_most = std::chrono::seconds(2);

const QString png_type = QStringLiteral("image/png");

// Data kept alive by the transfers that write it: the last one may end on
// the handing-over thread, and the data belongs to the user-interface one.
using SharedData = std::shared_ptr<PictureMimeData>;

SharedData shared(std::unique_ptr<PictureMimeData> data) {
    return SharedData(data.release(), [](PictureMimeData* d) { d->deleteLater(); });
}

// The PNG encoded again on the user-interface thread, when the encoder
// found no memory.
std::shared_future<QByteArray> png_from_ui_thread(const SharedData& data) {
    auto promise = std::make_shared<std::promise<QByteArray>>();
    std::shared_future<QByteArray> bytes = promise->get_future().share();
    QMetaObject::invokeMethod(
        qGuiApp,
        [promise, data] {
            QByteArray encoded;
            try {
                encoded = data->png();
            } catch (const std::bad_alloc&) {
                encoded.clear();
            }
            promise->set_value(encoded);
        },
        Qt::QueuedConnection);
    return bytes;
}

bool ready(const std::shared_future<QByteArray>& bytes) {
    return bytes.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The bytes, or none when they were never made (the program ended first).
QByteArray taken(const std::shared_future<QByteArray>& bytes) {
    try {
        return bytes.get();
    } catch (const std::future_error&) {
        return {};
    }
}

// One receiver's request: its pipe, and the bytes once they are there.
struct Transfer {
    int fd = -1;
    SharedData data;
    QString type;
    std::shared_future<QByteArray> coming;
    bool asked_ui_thread = false;
    QByteArray bytes;
    bool have_bytes = false;
    qsizetype written = 0;
    Clock::time_point last_progress = Clock::now();
};

// A data source of the program's: the data it offers, and the offers that
// the compositor made on the device that put it on the clipboard.
struct Source {
    wl_data_source* source = nullptr;
    SharedData data;
    std::vector<wl_data_offer*> device_offers;
};

// A data device that put a source on the clipboard, from then until the
// compositor has forgotten it. The compositor may make an offer on a device
// at any moment (whenever the keyboard moves to another window, say, as
// when the copy's message opens), and libwayland-client 1.21 drops an
// offer that comes for a device already let go of without noting the new
// object's number: the next object the compositor makes then ends the
// connection. So the device goes in steps: once the compositor has dealt
// with the selection, it is asked to release the device, while the program
// keeps listening to it; once the compositor has answered that too, nothing
// more can come for it, and the program lets go of it.
struct Device {
    wl_data_device* device = nullptr;
    wl_data_source* source = nullptr; // null once that source has gone
    wl_callback* answered = nullptr;  // the compositor's answer to the last step
    bool released = false;
};

class ClipboardSource : public QObject {
  public:
    // Null when the program is not on Wayland, or the compositor offers no
    // data device manager that can release a device.
    static ClipboardSource* create(QObject* parent);
    ~ClipboardSource() override;

    void offer(std::unique_ptr<PictureMimeData> data);
    const PictureMimeData* current() const;

  private:
    ClipboardSource(QObject* parent, wl_display* display, wl_seat* seat, wl_event_queue* queue,
                    wl_registry* registry, wl_data_device_manager* manager, int wake_fd);

    void run();
    void take_offers();
    void put_on_clipboard(SharedData data, uint32_t serial);
    // True when the transfer has ended.
    bool serve(Transfer& transfer, Clock::time_point now);
    void end_transfer(Transfer& transfer);
    void wake();

    std::vector<Source>::iterator source_of(wl_data_source* source);
    void send(wl_data_source* source, const char* type, int fd);
    void cancelled(wl_data_source* source);
    void device_offer(wl_data_device* device, wl_data_offer* offer);
    void answered(wl_callback* callback);
    void await_answer(Device& device);

    static const wl_data_source_listener source_listener;
    static const wl_data_device_listener device_listener;
    static const wl_callback_listener answered_listener;

    wl_display* const display_;
    wl_display* const display_on_queue_; // for requests whose answer comes on queue_
    wl_seat* const seat_;
    wl_event_queue* const queue_;
    wl_registry* const registry_;
    wl_data_device_manager* const manager_;
    const int wake_fd_;

    // Shared with the user-interface thread.
    mutable std::mutex mutex_;
    std::vector<std::pair<SharedData, uint32_t>> waiting_;
    SharedData current_; // on the clipboard as far as the program knows
    bool ending_ = false;

    // The handing-over thread's own.
    std::vector<Source> sources_;
    std::vector<Device> devices_;
    std::vector<Transfer> transfers_;
    std::thread thread_;
};

ClipboardSource* ClipboardSource::create(QObject* parent) {
    if (qGuiApp == nullptr || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    if (display == nullptr || seat == nullptr)
        return nullptr;

    // The registry on a queue of the program's own, so that its events and
    // those of everything made from it never pass through Qt's.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_data_device_manager* manager = nullptr;
    static const wl_registry_listener registry_listener = {
        [](void* found, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
            // Version 2 lets a device be released, and version 3 is the
            // newest that this source handles.
            auto*& manager = *static_cast<wl_data_device_manager**>(found);
            if (manager == nullptr &&
                std::strcmp(interface, wl_data_device_manager_interface.name) == 0 && version >= 2)
                manager = static_cast<wl_data_device_manager*>(wl_registry_bind(
                    r, name, &wl_data_device_manager_interface, std::min(version, 3u)));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &registry_listener, &manager);
    // Wakes the handing-over thread for a new copy and when the program ends.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wl_display_roundtrip_queue(display, queue) < 0 || manager == nullptr || wake < 0) {
        if (manager != nullptr)
            wl_data_device_manager_destroy(manager);
        if (wake >= 0)
            close(wake);
        wl_registry_destroy(registry);
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    return new ClipboardSource(parent, display, seat, queue, registry, manager, wake);
}

ClipboardSource::ClipboardSource(QObject* parent, wl_display* display, wl_seat* seat,
                                 wl_event_queue* queue, wl_registry* registry,
                                 wl_data_device_manager* manager, int wake_fd)
    : QObject(parent), display_(display),
      display_on_queue_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))), seat_(seat),
      queue_(queue), registry_(registry), manager_(manager), wake_fd_(wake_fd) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue_), queue_);
    thread_ = std::thread([this] { run(); });
}

ClipboardSource::~ClipboardSource() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake();
    thread_.join();
    wl_data_device_manager_destroy(manager_);
    wl_registry_destroy(registry_);
    wl_proxy_wrapper_destroy(display_on_queue_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
    close(wake_fd_);
}

void ClipboardSource::offer(std::unique_ptr<PictureMimeData> data) {
    // The serial of the user's last key press or click, which the
    // compositor asks of a program taking the clipboard.
    const auto serial = uint32_t(quintptr(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("serial")));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = shared(std::move(data));
        waiting_.emplace_back(current_, serial);
    }
    wake();
}

const PictureMimeData* ClipboardSource::current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_.get();
}

void ClipboardSource::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

void ClipboardSource::run() {
    // A receiver that closes its pipe early must not end the program.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    std::optional<Clock::time_point> ending_since;
    for (;;) {
        take_offers();
        bool ending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending = ending_;
        }
        if (ending && !ending_since) {
            ending_since = Clock::now();
            while (!sources_.empty()) // the compositor then empties the clipboard
                cancelled(sources_.front().source);
        }
        if (ending_since && ((transfers_.empty() && devices_.empty()) ||
                             Clock::now() - *ending_since >= ending_at_most))
            break;

        while (wl_display_prepare_read_queue(display_, queue_) != 0)
            wl_display_dispatch_queue_pending(display_, queue_);
        wl_display_flush(display_);

        std::vector<pollfd> fds = {{wl_display_get_fd(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        bool waiting_for_bytes = false;
        for (const Transfer& t : transfers_) {
            if (t.have_bytes)
                fds.push_back({t.fd, POLLOUT, 0});
            else
                waiting_for_bytes = true;
        }
        const int timeout_ms = waiting_for_bytes || ending_since ? bytes_poll_ms
                               : transfers_.empty()              ? -1
                                                                 : 1000;
        const int woken = poll(fds.data(), nfds_t(fds.size()), timeout_ms);
        if (woken > 0 && (fds[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(display_) < 0)
                break; // the connection is gone: Qt ends the program
        } else {
            wl_display_cancel_read(display_);
        }
        wl_display_dispatch_queue_pending(display_, queue_);
        if (woken > 0 && (fds[1].revents & POLLIN) != 0) {
            uint64_t count;
            [[maybe_unused]] ssize_t read_bytes = read(wake_fd_, &count, sizeof count);
        }

        const Clock::time_point now = Clock::now();
        transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                        [&](Transfer& t) {
                                            if (!serve(t, now))
                                                return false;
                                            end_transfer(t);
                                            return true;
                                        }),
                         transfers_.end());
    }
    for (Transfer& t : transfers_)
        end_transfer(t);
    transfers_.clear();
    while (!sources_.empty())
        cancelled(sources_.front().source);
    // The program ends with devices the compositor has not answered for.
    for (Device& d : devices_) {
        wl_callback_destroy(d.answered);
        if (d.released)
            wl_data_device_destroy(d.device);
        else
            wl_data_device_release(d.device);
    }
    devices_.clear();
    wl_display_flush(display_);
}

void ClipboardSource::take_offers() {
    std::vector<std::pair<SharedData, uint32_t>> offers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offers.swap(waiting_);
    }
    for (auto& [data, serial] : offers)
        put_on_clipboard(std::move(data), serial);
}

void ClipboardSource::put_on_clipboard(SharedData data, uint32_t serial) {
    Source s;
    s.source = wl_data_device_manager_create_data_source(manager_);
    s.data = std::move(data);
    wl_data_source_add_listener(s.source, &source_listener, this);
    for (const QString& format : s.data->formats())
        wl_data_source_offer(s.source, format.toUtf8().constData());
    // A device of the program's own for the moment, not for its life: the
    // compositor sends a drag to the newest device of a program, and that
    // must be Qt's, which takes the drops.
    Device d;
    d.device = wl_data_device_manager_get_data_device(manager_, seat_);
    d.source = s.source;
    wl_data_device_add_listener(d.device, &device_listener, this);
    wl_data_device_set_selection(d.device, s.source, serial);
    await_answer(d);
    devices_.push_back(d);
    sources_.push_back(std::move(s));
}

bool ClipboardSource::serve(Transfer& t, Clock::time_point now) {
    if (!t.have_bytes) {
        if (!ready(t.coming))
            return false;
        t.bytes = taken(t.coming);
        if (t.bytes.isEmpty() && t.type == png_type && !t.asked_ui_thread) {
            // The encoder found no memory; there may be some again now.
            t.asked_ui_thread = true;
            t.coming = png_from_ui_thread(t.data);
            return false;
        }
        if (t.bytes.isEmpty())
            return true; // nothing to give: the receiver reads an empty pipe
        t.have_bytes = true;
        t.last_progress = now;
    }
    while (t.written < t.bytes.size()) {
        const size_t piece = std::min(size_t(t.bytes.size() - t.written), piece_bytes);
        const ssize_t n = write(t.fd, t.bytes.constData() + t.written, piece);
        if (n > 0) {
            t.written += n;
            t.last_progress = now;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return now - t.last_progress >= give_up_after;
        } else {
            return true; // the receiver closed its end
        }
    }
    return true;
}

void ClipboardSource::end_transfer(Transfer& t) {
    close(t.fd);
    t.fd = -1;
}

std::vector<Source>::iterator ClipboardSource::source_of(wl_data_source* source) {
    return std::find_if(sources_.begin(), sources_.end(),
                        [source](const Source& s) { return s.source == source; });
}

void ClipboardSource::send(wl_data_source* source, const char* type, int fd) {
    const auto s = source_of(source);
    if (s == sources_.end()) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETPIPE_SZ, int(piece_bytes)); // a larger pipe where the system allows
    Transfer t;
    t.fd = fd;
    t.data = s->data;
    t.type = QString::fromUtf8(type);
    t.coming = t.type == png_type ? s->data->png_from_encoder() : s->data->encoding(t.type);
    transfers_.push_back(std::move(t));
}

// Another program took the clipboard, or the program lets go of it; the
// transfers under way go on.
void ClipboardSource::cancelled(wl_data_source* source) {
    const auto found = source_of(source);
    if (found == sources_.end())
        return;
    wl_data_source_destroy(found->source);
    for (Device& d : devices_)
        if (d.source == source)
            d.source = nullptr; // the device goes on to its end
    // The offers that the device was told of stand for sources that are no
    // longer on the clipboard, this one included; letting go of them now
    // cancels nothing.
    for (wl_data_offer* offer : found->device_offers)
        wl_data_offer_destroy(offer);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (current_ == found->data)
            current_.reset();
    }
    sources_.erase(found);
}

void ClipboardSource::device_offer(wl_data_device* device, wl_data_offer* offer) {
    const auto d = std::find_if(devices_.begin(), devices_.end(),
                                [device](const Device& d) { return d.device == device; });
    const auto s = d != devices_.end() ? source_of(d->source) : sources_.end();
    if (s != sources_.end()) {
        s->device_offers.push_back(offer);
        return;
    }
    // The device's source is no longer on the clipboard: the offer means
    // nothing to the program.
    wl_data_offer_destroy(offer);
}

void ClipboardSource::await_answer(Device& d) {
    d.answered = wl_display_sync(display_on_queue_);
    wl_callback_add_listener(d.answered, &answered_listener, this);
}

void ClipboardSource::answered(wl_callback* callback) {
    const auto d = std::find_if(devices_.begin(), devices_.end(),
                                [callback](const Device& d) { return d.answered == callback; });
    if (d == devices_.end())
        return;
    wl_callback_destroy(callback);
    if (!d->released) {
        // wl_data_device_release(), but the program still hears what the
        // compositor sends the device until it has dealt with the release.
        auto* proxy = reinterpret_cast<wl_proxy*>(d->device);
        wl_proxy_marshal_flags(proxy, WL_DATA_DEVICE_RELEASE, nullptr, wl_proxy_get_version(proxy),
                               0);
        d->released = true;
        await_answer(*d);
        return;
    }
    wl_data_device_destroy(d->device); // the program's side alone: the device is gone
    devices_.erase(d);
}

const wl_data_source_listener ClipboardSource::source_listener = {
    [](void*, wl_data_source*, const char*) {}, // target: drags only
    [](void* self, wl_data_source* source, const char* type, int32_t fd) {
        static_cast<ClipboardSource*>(self)->send(source, type, fd);
    },
    [](void* self, wl_data_source* source) {
        static_cast<ClipboardSource*>(self)->cancelled(source);
    },
    [](void*, wl_data_source*) {},           // dnd_drop_performed
    [](void*, wl_data_source*) {},           // dnd_finished
    [](void*, wl_data_source*, uint32_t) {}, // action
};

const wl_data_device_listener ClipboardSource::device_listener = {
    [](void* self, wl_data_device* device, wl_data_offer* offer) {
        static_cast<ClipboardSource*>(self)->device_offer(device, offer);
    },
    [](void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, wl_data_offer*) {}, // selection: the offer came before
};

const wl_callback_listener ClipboardSource::answered_listener = {
    [](void* self, wl_callback* callback, uint32_t) {
        static_cast<ClipboardSource*>(self)->answered(callback);
    },
};

QPointer<ClipboardSource>& the_source() {
    static QPointer<ClipboardSource> source;
    return source;
}

} // namespace

bool offer_on_wayland_clipboard(std::unique_ptr<PictureMimeData> data) {
    static bool tried = false;
    if (!tried) {
        tried = true;
        the_source() = ClipboardSource::create(qGuiApp);
    }
    if (the_source() == nullptr)
        return false;
    the_source()->offer(std::move(data));
    return true;
}

const PictureMimeData* picture_on_wayland_clipboard() {
    return the_source() != nullptr ? the_source()->current() : nullptr;
}

} // namespace duskline::platform

#else

namespace duskline::platform {

bool offer_on_wayland_clipboard(std::unique_ptr<PictureMimeData>) {
    return false;
}

const PictureMimeData* picture_on_wayland_clipboard() {
    return nullptr;
}

} // namespace duskline::platform

#endif
