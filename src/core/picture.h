// A picture value: width x height pixels of 32 bits, red in bits 0-7, green in
// 8-15, blue in 16-23; bits 24-31 of a stored pixel are ignored everywhere.
//
// Copies are independent values that share their storage until one of them is
// written: writing through set_pixel() or mutable_row() first gives the writer
// a private copy if anyone else still holds the storage. So copying a picture
// is O(1) and a copy never shows a later change of its source.
//
// A pixel access outside the picture has no effect and reads as 0.
//
// Large pictures live in huge-page memory (see pixel_storage.h), so a fresh
// picture-sized buffer costs little more than writing it.
//
// A picture may carry the ICC colour profile its pixels came with: opaque
// bytes, never changed once made, shared by every copy (and kept when a copy
// takes its own pixels), so the colours mean the same wherever the picture
// goes next. Nothing here reads the profile; pixels are transformed as the
// stored 8-bit values they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace duskline {

// An ICC profile's bytes; null for none.
using ColourProfile = std::shared_ptr<const std::vector<uint8_t>>;
// A camera's EXIF data (a TIFF structure: its header, then IFD0 and what it
// links to); null for none.
using ExifData = std::shared_ptr<const std::vector<uint8_t>>;

class Picture {
  public:
    Picture() = default;
    // A black picture. Throws std::bad_alloc when the memory is not there;
    // negative sizes count as 0.
    Picture(int32_t width, int32_t height);
    // A picture whose pixels are not set yet, for code that writes every
    // pixel at once (a decoder): it saves a pass over the whole buffer.
    static Picture uninitialised(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    uint32_t pixel(int32_t x, int32_t y) const {
        if (!contains(x, y))
            return 0;
        return pixels_.get()[index(x, y)] & 0xFFFFFFu;
    }
    void set_pixel(int32_t x, int32_t y, uint32_t colour) {
        if (!contains(x, y))
            return;
        detach();
        pixels_.get()[index(x, y)] = colour;
    }

    // Row y, width() pixels; y must lie inside the picture.
    const uint32_t* row(int32_t y) const { return pixels_.get() + index(0, y); }
    uint32_t* mutable_row(int32_t y) {
        detach();
        return pixels_.get() + index(0, y);
    }

    // Copies rows first .. first + count - 1 of source into the same rows of
    // this picture. Both must have the same size; rows outside are skipped.
    void copy_rows_from(const Picture& source, int32_t first, int32_t count);

    // The colour profile the pixels are in; null when the picture has none
    // (its colours are then plain sRGB to whoever reads them).
    const ColourProfile& colour_profile() const { return colour_profile_; }
    void set_colour_profile(ColourProfile profile) { colour_profile_ = std::move(profile); }
    // The EXIF data of the file the picture came from, kept for saving.
    const ExifData& exif() const { return exif_; }
    void set_exif(ExifData exif) { exif_ = std::move(exif); }

    bool shares_storage_with(const Picture& other) const {
        return pixels_ != nullptr && pixels_ == other.pixels_;
    }

    // Same size and the same stored colours (bits 24-31 ignored); the
    // profiles and EXIF data are not compared.
    friend bool operator==(const Picture& a, const Picture& b);

  private:
    bool contains(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    size_t index(int32_t x, int32_t y) const { return size_t(y) * size_t(width_) + size_t(x); }
    size_t size() const { return size_t(width_) * size_t(height_); }
    struct NoFill {};
    Picture(int32_t width, int32_t height, NoFill);
    void detach();

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::shared_ptr<uint32_t> pixels_; // width_ * height_ pixels, row after row
    ColourProfile colour_profile_;
    ExifData exif_;
};

} // namespace duskline
