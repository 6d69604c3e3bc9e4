/*
 * Decodes a PNG held in memory with libpng and composites every pixel over white into a Picture.
 * Reading owns libpng's read and info structures and feeds them from a Source cursor through
 * read_from_memory. Its read() sets libpng to expand palettes and greyscale, scale 16-bit channels
 * to 8 and add an opaque filler, so each row arrives as four bytes R, G, B, A.
 * decode_png_flattened packs those bytes into Picture pixels. Any libpng error jumps back into
 * read(), which returns false, and the caller then throws the unreadable-picture message.
 */
#include "png_flattened_decode.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "picture_limits.h"
#include "pixel_layout.h"

namespace duskline::platform {
namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// The subtraction cannot wrap: at starts at 0 and grows only by counts that passed this check, so
// it never exceeds size. png_error does not return; it jumps back to the setjmp in Reading::read.
void read_from_memory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void ignore_warning(png_structp, png_const_charp) {}

// One read; the destructor frees libpng's state on every path.
class Reading {
  public:
    // A throwing constructor runs no destructor, so a failed info struct must free the read struct
    // here before throwing.
    Reading() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_warning);
        if (png_ == nullptr)
            throw std::bad_alloc();
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
    }
    ~Reading() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // Whatever changes after the setjmp lives in members: a jump back leaves
    // the locals changed since then undefined.
    bool read(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& width,
              uint32_t& height) {
        source_ = Source{data, size, 0};
        if (setjmp(png_jmpbuf(png_)) != 0)
            return false;
        png_set_read_fn(png_, &source_, read_from_memory);
        // A width or height above max_picture_side makes png_read_info raise an error, so read()
        // returns false before any buffer is sized.
        png_set_user_limits(png_, uint32_t(max_picture_side), uint32_t(max_picture_side));
        png_read_info(png_, info_);
        width = png_get_image_width(png_, info_);
        height = png_get_image_height(png_, info_);
        png_set_expand(png_);
        png_set_gray_to_rgb(png_);
        png_set_scale_16(png_);
        // Pictures without alpha get 255 here, and over_white(c, 255) is (255c + 127) / 255 + 0 =
        // c, so opaque pixels pass through unchanged.
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png_);
        // Must follow every png_set_ call above, or the row size libpng writes would not match the
        // four bytes a pixel the buffer below assumes.
        png_read_update_info(png_, info_);
        // The product is taken in size_t, so a 100 x 50 picture needs 20000 bytes.
        rgba.resize(size_t(width) * height * 4);
        rows_.resize(height);
        for (uint32_t y = 0; y < height; ++y)
            rows_[y] = rgba.data() + size_t(y) * width * 4;
        png_read_image(png_, rows_.data());
        return true;
    }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    Source source_{};
    std::vector<png_bytep> rows_;
};

} // namespace

Picture decode_png_flattened(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    Reading reading;
    if (!reading.read(data, size, rgba, width, height))
        throw Failure(unreadable_picture_message);
    // Red goes to bits 0-7. A half-transparent red of 200 at alpha 128 gives (25600 + 127) / 255 +
    // 127 = 227.
    Picture picture = Picture::uninitialised(int32_t(width), int32_t(height));
    const uint8_t* in = rgba.data();
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* out = picture.mutable_row(int32_t(y));
        for (uint32_t x = 0; x < width; ++x, in += 4)
            out[x] = over_white(in[0], in[3]) | over_white(in[1], in[3]) << 8 |
                     over_white(in[2], in[3]) << 16;
    }
    return picture;
}

} // namespace duskline::platform
