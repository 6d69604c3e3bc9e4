#include "live_preview.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "display_sampling.h"
#include "ui_thread.h"
#include "x87_precision.h"

using duskline::Picture;
using duskline::PreviewFrame;
using duskline::PreviewSetting;

namespace {

// At most this many frame buffers live at once: the display's and the
// worker's.
constexpr int most_buffers = 2;

struct Job {
    Picture picture;
    PreviewSetting setting;
    uint64_t generation = 0;
};

bool holds_memory(const PreviewFrame& frame) {
    return frame.pixels.capacity() > 0;
}

} // namespace

struct LivePreview::Shared : std::enable_shared_from_this<LivePreview::Shared> {
    explicit Shared(Show show)
        : show(std::move(show)), post(duskline::platform::ui_thread_poster()) {}

    const Show show; // the user-interface thread's alone
    const duskline::platform::UiThreadPoster post;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<Job> pending;
    bool working = false;
    // The generation of the latest request or stop; the worker gives up a
    // frame of an older one at its next row.
    std::atomic<uint64_t> latest{0};
    PreviewFrame ready; // finished, not handed over yet
    bool delivery_posted = false;
    PreviewFrame spare; // a buffer for the next frame
    int buffers = 0;    // buffers alive: the worker's, ready, spare and the display's

    // Keeps a buffer that came back as the spare, or lets it go.
    void keep_or_drop(PreviewFrame frame) {
        if (!holds_memory(frame))
            return;
        if (!holds_memory(spare))
            spare = std::move(frame);
        else
            --buffers;
    }

    void work();
    void deliver();
};

void LivePreview::Shared::work() {
    // Frames are computed in extended precision, whatever the thread started with.
    const duskline::ExtendedPrecisionScope extended_precision;
    std::vector<int32_t> columns;
    int32_t columns_for_picture = -1;
    for (;;) {
        Job job;
        PreviewFrame frame;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] {
                return stopping || (pending && (holds_memory(spare) || buffers < most_buffers));
            });
            if (stopping)
                return;
            job = std::move(*pending);
            pending.reset();
            if (holds_memory(spare))
                frame = std::move(spare);
            else
                ++buffers;
            spare = PreviewFrame();
            working = true;
        }

        const PreviewSetting& setting = job.setting;
        bool given_up = false;
        try {
            frame.reshape(setting.width, setting.height);
            if (columns_for_picture != job.picture.width() ||
                columns.size() != size_t(setting.width)) {
                columns = duskline::source_columns(job.picture.width(), setting.width);
                columns_for_picture = job.picture.width();
            }
            for (int32_t y = 0; y < setting.height && !given_up; ++y) {
                if (latest.load(std::memory_order_relaxed) != job.generation)
                    given_up = true;
                else
                    duskline::render_preview_row(job.picture, columns, setting, frame, y);
            }
        } catch (...) {
            // No memory for the frame: nothing to show for this setting.
            given_up = true;
        }
        job.picture = Picture(); // the pixels go back to whoever else holds them

        bool hand_over = false;
        {
            const std::lock_guard lock(mutex);
            working = false;
            if (given_up || latest.load() != job.generation) {
                if (holds_memory(frame))
                    keep_or_drop(std::move(frame));
                else
                    --buffers;
                continue;
            }
            keep_or_drop(std::move(ready)); // a finished frame the next one overtook
            ready = std::move(frame);
            hand_over = !delivery_posted;
            delivery_posted = true;
        }
        if (hand_over) {
            std::weak_ptr<Shared> weak = weak_from_this();
            post([weak] {
                if (const std::shared_ptr<Shared> shared = weak.lock())
                    shared->deliver();
            });
        }
    }
}

void LivePreview::Shared::deliver() {
    PreviewFrame frame;
    {
        const std::lock_guard lock(mutex);
        delivery_posted = false;
        if (ready.empty())
            return; // dropped by a stop since
        frame = std::move(ready);
        ready = PreviewFrame();
    }
    PreviewFrame previous = show(std::move(frame));
    {
        const std::lock_guard lock(mutex);
        keep_or_drop(std::move(previous));
    }
    wake.notify_one();
}

LivePreview::LivePreview(Show show) : shared_(std::make_shared<Shared>(std::move(show))) {
    worker_ = std::thread([shared = shared_] { shared->work(); });
}

LivePreview::~LivePreview() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    worker_.join();
}

void LivePreview::request(const Picture& picture, const PreviewSetting& setting) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->pending = Job{picture, setting, ++shared_->latest};
    }
    shared_->wake.notify_one();
}

void LivePreview::stop(bool release_buffers) {
    const std::lock_guard lock(shared_->mutex);
    shared_->pending.reset();
    ++shared_->latest;
    shared_->keep_or_drop(std::move(shared_->ready));
    shared_->ready = PreviewFrame();
    if (release_buffers && holds_memory(shared_->spare)) {
        shared_->spare = PreviewFrame();
        --shared_->buffers;
    }
}

void LivePreview::give_back(PreviewFrame frame, bool keep) {
    {
        const std::lock_guard lock(shared_->mutex);
        if (keep)
            shared_->keep_or_drop(std::move(frame));
        else if (holds_memory(frame))
            --shared_->buffers;
    }
    shared_->wake.notify_one();
}

bool LivePreview::idle() const {
    const std::lock_guard lock(shared_->mutex);
    return !shared_->pending && !shared_->working && shared_->ready.empty() &&
           !shared_->delivery_posted;
}
