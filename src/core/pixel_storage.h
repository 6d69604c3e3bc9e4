// Pixel buffers for pictures.
//
// Memory fresh from the system costs a page fault on the first write of every
// page, and on a virtual machine memory that the guest has never touched
// costs far more again (the host backs it on that first touch): about 0.25 s
// for one 24-megapixel picture, seven times what darkening it takes. Large
// buffers are therefore
// - asked for aligned to 2 MiB and marked for transparent huge pages, where
//   the kernel offers them: a few dozen faults a picture instead of 25,000;
// - kept when dropped (the last two) and handed out again for a picture of
//   the same size, since memory the process already holds is as cheap as
//   memory gets; a request for another size drops them;
// - made ready ahead of time: after a paste, a worker thread writes the two
//   buffers the first run will want, while the user sets the lines.
// Small buffers come straight from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace duskline {

// A buffer of at least count pixels, uninitialised, freed (or kept) when the
// last owner lets go. Throws std::bad_alloc when the memory is not there.
std::shared_ptr<uint32_t> allocate_pixels(size_t count);

// Makes two buffers of count pixels ready in the background (see above).
// Does nothing for small pictures, or when memory is short.
void prepare_pixels(size_t count);

// Drops the kept buffers; waits for a preparation under way to finish first.
void release_kept_pixels();

// How many buffers are kept now (tests).
size_t kept_pixel_buffers();

// Whether a buffer of count pixels is a large one, in huge pages where the
// system has them (tests).
bool uses_huge_pages(size_t count);

// Fault injection for tests: after `successes` more allocations, every
// allocation throws std::bad_alloc as if memory had run out; a negative
// value turns this off (the default). Kept buffers count as allocations.
void fail_pixel_allocations_after(int64_t successes);

} // namespace duskline
