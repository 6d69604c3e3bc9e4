// Pixel buffers for pictures.
//
// Memory fresh from the system costs a page fault on the first write of every
// page, and on a virtual machine memory that the guest has never touched
// costs far more again (the host backs it on that first touch): about 0.25 s
// for one 24-megapixel picture, seven times what darkening it takes. Large
// buffers are therefore
// - asked for aligned to 2 MiB and marked for transparent huge pages, where
//   the kernel offers them: a few dozen faults a picture instead of 25,000;
// - kept when dropped and handed out again for a picture of the same size,
//   since memory the process already holds is as cheap as memory gets;
// - made ready ahead of time: a worker thread writes the buffers the next run
//   will want while the user sets the lines.
// Small buffers come straight from the heap.
//
// What to keep is a window's business, so each window owns a PixelStorage.
// It keeps buffers of one size only, the size in use: that of its latest
// large buffer or preparation. A buffer of another size, whether dropped or
// ready too late, goes back to the system, so a window that has moved on to a
// new picture never sits on the old one's buffers.
//
// Pictures take their pixels from the storage installed as the current one
// (the window installs its own for its lifetime), so that picture values,
// decoders and copies need not carry it around; with none installed, from
// plain memory that keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace duskline {

class PixelStorage {
  public:
    // Keeps at most `slots` buffers; none: plain memory, nothing prepared.
    explicit PixelStorage(size_t slots);
    // Stops a preparation under way and drops the kept buffers. Buffers
    // still in use go back to the system when their last owner lets go.
    ~PixelStorage();
    PixelStorage(const PixelStorage&) = delete;
    PixelStorage& operator=(const PixelStorage&) = delete;

    // A buffer of at least count pixels, uninitialised, given back here when
    // the last owner lets go: a kept one, else the one being prepared (once
    // written), else a fresh one. Throws std::bad_alloc when the memory is
    // not there.
    std::shared_ptr<uint32_t> allocate(size_t count);

    // Makes count the size in use (buffers of another size go) and, for a
    // large picture, sees that `buffers` of count pixels (at most the slots)
    // are kept: the missing ones are written on a worker thread; not for
    // very large pictures, nor when memory is short. A preparation under way
    // stops first.
    void prepare(size_t count, size_t buffers);

    // Drops the kept buffers, once a preparation under way has stopped.
    void release_kept();

    // Waits for the preparation under way, if any, to end (tests).
    void wait_for_preparation();

    // The pixel counts of the buffers kept now (tests).
    std::vector<size_t> kept_sizes() const;

    // Buffers handed out, large and small, that some owner still holds.
    size_t buffers_in_use() const;

    // Fault injection for tests: after `successes` more allocations, every
    // allocation throws std::bad_alloc as if memory had run out; a negative
    // value turns this off (the default). Kept buffers count as allocations.
    void fail_allocations_after(int64_t successes);

    // Makes storage the current one for as long as it lives. Installations
    // may end in any order: the current storage is always the one installed
    // last of those still installed.
    class Installed {
      public:
        explicit Installed(PixelStorage& storage);
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

      private:
        PixelStorage* storage_;
    };

  private:
    struct Shelf; // what the storage shares with the buffers it hands out
    void stop_preparation();

    std::shared_ptr<Shelf> shelf_;
    std::mutex preparation_mutex_; // one preparation started or stopped at a time
    std::thread preparation_;
};

// The storage pictures take their pixels from now.
PixelStorage& current_pixel_storage();

// A buffer of count pixels from the current storage.
std::shared_ptr<uint32_t> allocate_pixels(size_t count);

// Whether a buffer of count pixels is a large one, in huge pages where the
// system has them (tests).
bool uses_huge_pages(size_t count);

} // namespace duskline
