// Pixel buffers for pictures, with large ones recycled.
//
// A darkening run of a large picture needs two picture-sized buffers besides
// the picture itself (its undo snapshot and the display's copy) and drops two
// at its end. Fresh memory from the system costs a page fault per page on its
// first write, which on a virtual machine is several times slower than
// copying the data; so the last few large buffers dropped are kept and handed
// out again for a picture of the same size. A request for another size drops
// the kept ones. Small buffers come straight from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace duskline {

// A buffer of at least count pixels, uninitialised; returned to the keep when
// the last owner lets go. Throws std::bad_alloc when memory runs out.
std::shared_ptr<uint32_t> allocate_pixels(size_t count);

// Makes the keep ready for pictures of count pixels in the background: a
// worker thread allocates the buffers a run will ask for and writes every page
// once, so that the first run after a paste of a large picture does not pay
// for fresh memory. Does nothing for small pictures.
void prepare_pixels(size_t count);

// Drops the kept buffers (memory pressure, tests).
void release_kept_pixels();

// How many buffers are kept now (tests).
size_t kept_pixel_buffers();

} // namespace duskline
