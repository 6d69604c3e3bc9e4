#include "pixel_storage.h"

#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace duskline {

namespace {

// Buffers below 4 MiB are not worth keeping: the heap recycles those itself.
constexpr size_t smallest_kept = size_t(1) << 20;
// Two buffers cover what one run drops (snapshot and display copy).
constexpr size_t most_kept = 2;
// Buffers are made ready ahead of time only up to 512 MiB each: beyond that,
// two spare copies of the picture cost more memory than they save time.
constexpr size_t largest_prepared = size_t(128) << 20;

struct Keep {
    std::mutex mutex;
    std::vector<std::pair<size_t, std::unique_ptr<uint32_t[]>>> buffers;
};

Keep& keep() {
    static Keep* k = new Keep; // never destroyed: buffers may outlive static destruction
    return *k;
}

struct GiveBack {
    size_t count;
    void operator()(uint32_t* pixels) const {
        std::unique_ptr<uint32_t[]> buffer(pixels);
        if (count < smallest_kept)
            return;
        Keep& k = keep();
        std::lock_guard lock(k.mutex);
        if (k.buffers.size() < most_kept)
            k.buffers.emplace_back(count, std::move(buffer));
    }
};

} // namespace

std::shared_ptr<uint32_t> allocate_pixels(size_t count) {
    if (count >= smallest_kept) {
        Keep& k = keep();
        std::unique_ptr<uint32_t[]> reused;
        {
            std::lock_guard lock(k.mutex);
            for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it)
                if (it->first == count) {
                    reused = std::move(it->second);
                    k.buffers.erase(it);
                    break;
                }
            if (!reused)
                k.buffers.clear(); // another size: the kept ones are of no more use
        }
        if (reused)
            return {reused.release(), GiveBack{count}};
    }
    std::unique_ptr<uint32_t[]> fresh(new uint32_t[count > 0 ? count : 1]);
    return {fresh.release(), GiveBack{count}};
}

void prepare_pixels(size_t count) {
    if (count < smallest_kept || count > largest_prepared)
        return;
    std::thread([count] {
        for (size_t i = 0; i < most_kept; ++i) {
            std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[count]);
            if (!buffer)
                return; // no memory to spare: runs will allocate as they go
            std::memset(buffer.get(), 0, count * sizeof(uint32_t));
            Keep& k = keep();
            std::lock_guard lock(k.mutex);
            const bool same_size = k.buffers.empty() || k.buffers.front().first == count;
            if (!same_size || k.buffers.size() >= most_kept)
                return; // the program has moved on to another size, or is served
            k.buffers.emplace_back(count, std::move(buffer));
        }
    }).detach();
}

size_t kept_pixel_buffers() {
    Keep& k = keep();
    std::lock_guard lock(k.mutex);
    return k.buffers.size();
}

void release_kept_pixels() {
    Keep& k = keep();
    std::lock_guard lock(k.mutex);
    k.buffers.clear();
}

} // namespace duskline
