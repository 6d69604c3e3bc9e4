/*
 * Builds pictures on buffers from allocate_pixels and carries out copy-on-write. detach() gives a
 * writer its own copy of shared pixels, and copy_rows_from and operator== test whether buffers are
 * shared to skip work.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>

#include "pixel_storage.h"

namespace duskline {

Picture::Picture(int32_t width, int32_t height, NoFill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // A zero in either dimension makes both 0.
    if (width_ == 0 || height_ == 0)
        width_ = height_ = 0;
    pixels_ = allocate_pixels(size());
}

Picture::Picture(int32_t width, int32_t height) : Picture(width, height, NoFill{}) {
    std::memset(pixels_.get(), 0, size() * sizeof(uint32_t));
}

Picture Picture::uninitialised(int32_t width, int32_t height) {
    return Picture(width, height, NoFill{});
}

void Picture::detach() {
    if (pixels_.use_count() > 1) {
        std::shared_ptr<uint32_t> own = allocate_pixels(size());
        std::memcpy(own.get(), pixels_.get(), size() * sizeof(uint32_t));
        pixels_ = std::move(own);
    }
}

void Picture::copy_rows_from(const Picture& source, int32_t first, int32_t count) {
    if (source.width_ != width_ || source.height_ != height_ || empty())
        return;
    const int32_t begin = std::max(first, 0);
    // The sum is taken in 64 bits. first 5 with count 10 on a 12-row picture copies rows 5 to 11.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + count, height_));
    // Shared storage already holds those rows, so nothing is copied and nothing is detached.
    if (begin >= end || shares_storage_with(source))
        return;
    detach();
    std::memcpy(pixels_.get() + index(0, begin), source.pixels_.get() + index(0, begin),
                size_t(end - begin) * size_t(width_) * sizeof(uint32_t));
}

bool operator==(const Picture& a, const Picture& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_)
        return false;
    if (a.pixels_ == b.pixels_)
        return true;
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i)
        if ((a.pixels_.get()[i] ^ b.pixels_.get()[i]) & 0xFFFFFFu)
            return false;
    return true;
}

} // namespace duskline
