#include "pixel_storage.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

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
// Two buffers cover what one run takes and drops (its snapshot and the
// display's copy).
constexpr size_t most_kept = 2;
// Buffers are prepared ahead of time only up to 512 MiB each: beyond that,
// two spare copies of the picture cost more memory than they save time.
constexpr size_t largest_prepared = size_t(128) << 20;

std::atomic<int64_t> allocations_before_failure{-1};

void count_allocation() {
    int64_t left = allocations_before_failure.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0)
            throw std::bad_alloc();
        if (allocations_before_failure.compare_exchange_weak(left, left - 1))
            return;
    }
}

// A large buffer's memory, given back to the system when it goes.
struct Mapping {
    uint32_t* pixels = nullptr;
    size_t bytes = 0;

    static Mapping of(size_t count);
    Mapping() = default;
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
    Mapping mapping;
    mapping.pixels = reinterpret_cast<uint32_t*>(aligned);
    mapping.bytes = bytes;
    return mapping;
}

Mapping::~Mapping() {
    if (pixels != nullptr)
        munmap(pixels, bytes);
}

#else

Mapping Mapping::of(size_t count) {
    Mapping mapping;
    mapping.bytes = bytes_for(count);
    mapping.pixels = new uint32_t[mapping.bytes / sizeof(uint32_t)];
    return mapping;
}

Mapping::~Mapping() {
    delete[] pixels;
}

#endif

struct Keep {
    std::mutex mutex;
    std::vector<std::pair<size_t, Mapping>> buffers; // pixel count, buffer
    std::thread preparing;
};

Keep& keep() {
    static Keep* k = new Keep; // never destroyed: buffers may outlive static destruction
    return *k;
}

// Takes back a large buffer when its last owner lets go.
struct GiveBack {
    size_t count;
    size_t bytes;
    void operator()(uint32_t* pixels) const {
        Mapping mapping;
        mapping.pixels = pixels;
        mapping.bytes = bytes;
        Keep& k = keep();
        std::lock_guard lock(k.mutex);
        if (k.buffers.size() < most_kept)
            k.buffers.emplace_back(count, std::move(mapping));
    }
};

// Waits for the preparation under way, if any, without holding the lock,
// which the preparation takes to hand its buffers over.
void wait_for_preparation(Keep& k) {
    std::thread preparing;
    {
        std::lock_guard lock(k.mutex);
        preparing = std::move(k.preparing);
    }
    if (preparing.joinable())
        preparing.join();
}

std::shared_ptr<uint32_t> shared(size_t count, Mapping mapping) {
    const size_t bytes = mapping.bytes;
    return {std::exchange(mapping.pixels, nullptr), GiveBack{count, bytes}};
}

} // namespace

bool uses_huge_pages(size_t count) {
    return count >= smallest_large;
}

void fail_pixel_allocations_after(int64_t successes) {
    allocations_before_failure = successes;
}

std::shared_ptr<uint32_t> allocate_pixels(size_t count) {
    count_allocation();
    if (!uses_huge_pages(count))
        return std::shared_ptr<uint32_t>(new uint32_t[count > 0 ? count : 1],
                                         std::default_delete<uint32_t[]>());
    Keep& k = keep();
    Mapping kept;
    {
        std::lock_guard lock(k.mutex);
        for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it)
            if (it->first == count) {
                kept = std::move(it->second);
                k.buffers.erase(it);
                break;
            }
        if (kept.pixels == nullptr)
            k.buffers.clear(); // another size: the kept ones are of no more use
    }
    return shared(count, kept.pixels != nullptr ? std::move(kept) : Mapping::of(count));
}

void prepare_pixels(size_t count) {
    if (!uses_huge_pages(count) || count > largest_prepared)
        return;
    Keep& k = keep();
    wait_for_preparation(k); // the last one is done or nearly: it only writes memory
    std::lock_guard lock(k.mutex);
    k.preparing = std::thread([count, &k] {
        for (size_t i = 0; i < most_kept; ++i) {
            Mapping buffer;
            try {
                buffer = Mapping::of(count);
            } catch (const std::bad_alloc&) {
                return; // no memory to spare: runs will allocate as they go
            }
            std::memset(buffer.pixels, 0, buffer.bytes);
            std::lock_guard lock(k.mutex);
            const bool same_size = k.buffers.empty() || k.buffers.front().first == count;
            if (!same_size || k.buffers.size() >= most_kept)
                return; // the program has moved on to another size, or is served
            k.buffers.emplace_back(count, std::move(buffer));
        }
    });
}

void release_kept_pixels() {
    Keep& k = keep();
    wait_for_preparation(k);
    std::lock_guard lock(k.mutex);
    k.buffers.clear();
}

size_t kept_pixel_buffers() {
    Keep& k = keep();
    std::lock_guard lock(k.mutex);
    return k.buffers.size();
}

} // namespace duskline
