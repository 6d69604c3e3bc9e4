#include "pixel_storage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace duskline {

namespace {

constexpr size_t huge_page = size_t(2) << 20;
// Buffers of at least four huge pages (8 MiB, a 1500 x 1400 picture) are
// large: below that, rounding up to whole huge pages would waste too much,
// and the heap recycles small buffers itself.
constexpr size_t smallest_large = 4 * huge_page / sizeof(uint32_t);
// Buffers are prepared ahead of time only up to 512 MiB each: beyond that,
// spare copies of the picture cost more memory than they save time.
constexpr size_t largest_prepared = size_t(128) << 20;

// A large buffer's memory, given back to the system when it goes.
struct Mapping {
    uint32_t* pixels = nullptr;
    size_t bytes = 0;

    static Mapping of(size_t count);
    Mapping() = default;
    Mapping(uint32_t* pixels, size_t bytes) : pixels(pixels), bytes(bytes) {}
    Mapping(Mapping&& other) noexcept
        : pixels(std::exchange(other.pixels, nullptr)), bytes(other.bytes) {}
    Mapping& operator=(Mapping&& other) noexcept {
        std::swap(pixels, other.pixels);
        std::swap(bytes, other.bytes);
        return *this;
    }
    ~Mapping();
};

size_t bytes_for(size_t count) {
    if (count > (SIZE_MAX - 2 * huge_page) / sizeof(uint32_t))
        throw std::bad_alloc();
    return (count * sizeof(uint32_t) + huge_page - 1) & ~(huge_page - 1);
}

#if defined(__linux__)

// Maps bytes (a multiple of huge_page) at a huge_page boundary: maps one huge
// page more than asked and unmaps what lies outside the aligned part.
Mapping Mapping::of(size_t count) {
    const size_t bytes = bytes_for(count);
    const size_t mapped = bytes + huge_page;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    const auto address = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (address + huge_page - 1) & ~uintptr_t(huge_page - 1);
    const size_t head = aligned - address;
    if (head > 0)
        munmap(start, head);
    if (mapped - head > bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), mapped - head - bytes);
    // Advice only: where the kernel has no huge pages this fails harmlessly.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return {reinterpret_cast<uint32_t*>(aligned), bytes};
}

Mapping::~Mapping() {
    if (pixels != nullptr)
        munmap(pixels, bytes);
}

#else

Mapping Mapping::of(size_t count) {
    const size_t bytes = bytes_for(count);
    return {new uint32_t[bytes / sizeof(uint32_t)], bytes};
}

Mapping::~Mapping() {
    delete[] pixels;
}

#endif

// The storages installed, the current one last, and the current one again
// for allocations to read without a lock.
std::mutex installation_mutex;
std::vector<PixelStorage*>& installations() {
    // Never destroyed: an installation may end during static destruction.
    static auto* storages = new std::vector<PixelStorage*>;
    return *storages;
}
std::atomic<PixelStorage*> installed_storage{nullptr};

} // namespace

// The storage's state, shared with every buffer it hands out so that a
// buffer can come back to it, or find it gone, however long the buffer lives.
struct PixelStorage::Shelf {
    explicit Shelf(size_t slots) : slots(slots) {}

    const size_t slots;
    std::atomic<int64_t> allocations_before_failure{-1};
    std::atomic<size_t> in_use{0};
    // Moves on whenever the preparation under way is to stop: a new one, a
    // new size in use, the storage going.
    std::atomic<uint64_t> generation{0};

    std::mutex mutex; // guards what follows
    size_t size_in_use = 0;
    std::vector<Mapping> kept; // all of size_in_use pixels
    size_t preparing = 0;      // the size a preparation under way writes; 0: none
    bool closed = false;
    std::condition_variable ready; // a buffer prepared, or the preparation over

    void count_allocation() {
        int64_t left = allocations_before_failure.load(std::memory_order_relaxed);
        while (left >= 0) {
            if (left == 0)
                throw std::bad_alloc();
            if (allocations_before_failure.compare_exchange_weak(left, left - 1))
                return;
        }
    }

    // Makes count the size in use (the lock held); returns the buffers of the
    // old size, to be given back once the lock is let go.
    std::vector<Mapping> use_size(size_t count) {
        if (count == size_in_use)
            return {};
        size_in_use = count;
        ++generation;
        return std::exchange(kept, {});
    }

    // Keeps a buffer that an owner let go of, or lets the system have it.
    void take_back(size_t count, Mapping buffer) {
        std::lock_guard lock(mutex);
        if (!closed && count == size_in_use && kept.size() < slots)
            kept.push_back(std::move(buffer));
        // else: unmapped as the function returns, once the lock is let go
    }

    // The worker thread's part of prepare().
    void prepare(size_t count, size_t missing, uint64_t started) {
        write_buffers(count, missing, started);
        std::lock_guard lock(mutex);
        preparing = 0;
        ready.notify_all();
    }

    // Up to `missing` buffers of count pixels, written in steps so that it
    // stops soon when told to.
    void write_buffers(size_t count, size_t missing, uint64_t started) {
        for (size_t i = 0; i < missing; ++i) {
            Mapping buffer;
            try {
                buffer = Mapping::of(count);
            } catch (const std::bad_alloc&) {
                return; // no memory to spare: runs will allocate as they go
            }
            for (size_t done = 0; done < buffer.bytes; done += huge_page) {
                if (generation.load(std::memory_order_relaxed) != started)
                    return;
                std::memset(reinterpret_cast<char*>(buffer.pixels) + done, 0, huge_page);
            }
            std::lock_guard lock(mutex);
            if (closed || generation != started || kept.size() >= slots)
                return; // moved on, or served by buffers given back meanwhile
            kept.push_back(std::move(buffer));
            ready.notify_all();
        }
    }

    // Owns a large buffer handed out.
    struct GiveBack {
        std::shared_ptr<Shelf> shelf;
        size_t count;
        size_t bytes;
        void operator()(uint32_t* pixels) const {
            --shelf->in_use;
            shelf->take_back(count, Mapping(pixels, bytes));
        }
    };

    // Owns a small buffer handed out.
    struct Delete {
        std::shared_ptr<Shelf> shelf;
        void operator()(uint32_t* pixels) const {
            --shelf->in_use;
            delete[] pixels;
        }
    };
};

PixelStorage::PixelStorage(size_t slots) : shelf_(std::make_shared<Shelf>(slots)) {}

PixelStorage::~PixelStorage() {
    std::vector<Mapping> dropped;
    {
        std::lock_guard lock(shelf_->mutex);
        shelf_->closed = true; // buffers still out go to the system from now on
        dropped = std::exchange(shelf_->kept, {});
    }
    std::lock_guard lock(preparation_mutex_);
    stop_preparation();
}

std::shared_ptr<uint32_t> PixelStorage::allocate(size_t count) {
    shelf_->count_allocation();
    if (!uses_huge_pages(count)) {
        auto* pixels = new uint32_t[std::max<size_t>(count, 1)];
        ++shelf_->in_use; // the deleter counts it out again, even should this throw
        return {pixels, Shelf::Delete{shelf_}};
    }
    Mapping buffer;
    std::vector<Mapping> dropped; // given back once the lock is let go
    {
        std::unique_lock lock(shelf_->mutex);
        dropped = shelf_->use_size(count);
        // A buffer that the preparation is writing comes sooner than a fresh
        // one, and with one thread writing instead of two.
        shelf_->ready.wait(lock,
                           [&] { return !shelf_->kept.empty() || shelf_->preparing != count; });
        if (!shelf_->kept.empty()) {
            buffer = std::move(shelf_->kept.back());
            shelf_->kept.pop_back();
        }
    }
    if (buffer.pixels == nullptr)
        buffer = Mapping::of(count);
    const size_t bytes = buffer.bytes;
    ++shelf_->in_use;
    return {std::exchange(buffer.pixels, nullptr), Shelf::GiveBack{shelf_, count, bytes}};
}

void PixelStorage::prepare(size_t count, size_t buffers) {
    std::lock_guard preparing(preparation_mutex_);
    stop_preparation();
    std::vector<Mapping> dropped;
    size_t missing = 0;
    uint64_t started = 0;
    {
        std::lock_guard lock(shelf_->mutex);
        dropped = shelf_->use_size(count);
        const size_t wanted = std::min(buffers, shelf_->slots);
        if (uses_huge_pages(count) && count <= largest_prepared && !shelf_->closed &&
            shelf_->kept.size() < wanted)
            missing = wanted - shelf_->kept.size();
        started = shelf_->generation;
        if (missing > 0)
            shelf_->preparing = count;
    }
    if (missing == 0)
        return;
    try {
        preparation_ = std::thread(
            [shelf = shelf_, count, missing, started] { shelf->prepare(count, missing, started); });
    } catch (const std::system_error&) {
        // No thread to be had (memory is short): runs will allocate as they go.
        std::lock_guard lock(shelf_->mutex);
        shelf_->preparing = 0;
    }
}

void PixelStorage::stop_preparation() {
    ++shelf_->generation;
    if (preparation_.joinable())
        preparation_.join();
}

void PixelStorage::release_kept() {
    std::lock_guard preparing(preparation_mutex_);
    stop_preparation();
    std::vector<Mapping> dropped;
    std::lock_guard lock(shelf_->mutex);
    dropped = std::exchange(shelf_->kept, {});
}

void PixelStorage::wait_for_preparation() {
    std::lock_guard preparing(preparation_mutex_);
    if (preparation_.joinable())
        preparation_.join();
}

std::vector<size_t> PixelStorage::kept_sizes() const {
    std::lock_guard lock(shelf_->mutex);
    return std::vector<size_t>(shelf_->kept.size(), shelf_->size_in_use);
}

size_t PixelStorage::buffers_in_use() const {
    return shelf_->in_use;
}

void PixelStorage::fail_allocations_after(int64_t successes) {
    shelf_->allocations_before_failure = successes;
}

PixelStorage::Installed::Installed(PixelStorage& storage) : storage_(&storage) {
    std::lock_guard lock(installation_mutex);
    installations().push_back(storage_);
    installed_storage = storage_;
}

PixelStorage::Installed::~Installed() {
    std::lock_guard lock(installation_mutex);
    auto& storages = installations();
    storages.erase(std::find(storages.rbegin(), storages.rend(), storage_).base() - 1);
    installed_storage = storages.empty() ? nullptr : storages.back();
}

PixelStorage& current_pixel_storage() {
    if (PixelStorage* installed = installed_storage)
        return *installed;
    static PixelStorage* plain = new PixelStorage(0); // never destroyed: pictures may outlive it
    return *plain;
}

std::shared_ptr<uint32_t> allocate_pixels(size_t count) {
    return current_pixel_storage().allocate(count);
}

bool uses_huge_pages(size_t count) {
    return count >= smallest_large;
}

} // namespace duskline
