// Pixel buffers for pictures.
//
// A fresh buffer from the system costs a page fault on the first write of
// every page. With ordinary 4 KiB pages that is about 25,000 faults for a
// 24-megapixel picture, which on a virtual machine takes longer than the
// darkening itself. Large buffers are therefore asked for aligned to 2 MiB
// and marked for transparent huge pages where the kernel offers them, so a
// picture-sized buffer faults in a few dozen times instead. Small buffers,
// and systems without huge pages, take ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace duskline {

// A buffer of at least count pixels, uninitialised, freed when the last owner
// lets go. Throws std::bad_alloc when the memory is not there.
std::shared_ptr<uint32_t> allocate_pixels(size_t count);

// Fault injection for tests: after `successes` more allocations, every
// allocation throws std::bad_alloc as if memory had run out; a negative
// value turns this off (the default).
void fail_pixel_allocations_after(int64_t successes);

// Whether a buffer of count pixels is asked for in huge pages (tests).
bool uses_huge_pages(size_t count);

} // namespace duskline
