#include "pixel_storage.h"

#include <atomic>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace duskline {

namespace {

constexpr size_t huge_page = size_t(2) << 20;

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

#if defined(__linux__)

// Maps bytes (a multiple of huge_page) at a huge_page boundary: maps one huge
// page more than asked and unmaps what lies outside the aligned part.
void* map_aligned(size_t bytes) {
    const size_t mapped = bytes + huge_page;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (address + huge_page - 1) & ~uintptr_t(huge_page - 1);
    const size_t head = aligned - address;
    if (head > 0)
        munmap(start, head);
    if (mapped - head > bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), mapped - head - bytes);
    // Advice only: where the kernel has no huge pages this fails harmlessly.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

std::shared_ptr<uint32_t> allocate_huge(size_t count) {
    if (count > (SIZE_MAX - 2 * huge_page) / sizeof(uint32_t))
        throw std::bad_alloc();
    const size_t bytes = (count * sizeof(uint32_t) + huge_page - 1) & ~(huge_page - 1);
    void* memory = map_aligned(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return {static_cast<uint32_t*>(memory), [bytes](uint32_t* pixels) { munmap(pixels, bytes); }};
}

#endif

} // namespace

bool uses_huge_pages(size_t count) {
#if defined(__linux__)
    // Below four huge pages the rounding up would waste too large a share.
    return count >= 4 * huge_page / sizeof(uint32_t);
#else
    (void)count;
    return false;
#endif
}

void fail_pixel_allocations_after(int64_t successes) { allocations_before_failure = successes; }

std::shared_ptr<uint32_t> allocate_pixels(size_t count) {
    count_allocation();
#if defined(__linux__)
    if (uses_huge_pages(count))
        return allocate_huge(count);
#endif
    return std::shared_ptr<uint32_t>(new uint32_t[count > 0 ? count : 1],
                                     std::default_delete<uint32_t[]>());
}

} // namespace duskline
