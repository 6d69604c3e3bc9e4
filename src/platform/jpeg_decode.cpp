#include "jpeg_decode.h"

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "failure.h"
#include "jpeg_errors.h"

namespace duskline::platform {
namespace {

// round(a x b / 255) for a, b in 0..255 (a x b + 127 never ties: 255 is odd).
uint32_t scale_by(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

// One decompression. The destructor releases libjpeg's state on every path,
// the exceptions of guarded calls and of the picture's allocation included.
class Decompression {
  public:
    Decompression() { cinfo_.err = errors_.install(); }
    // Also right when creation failed half-way: libjpeg then destroys what
    // its memory manager holds, or nothing when it has none.
    ~Decompression() { jpeg_destroy_decompress(&cinfo_); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    Picture decode(const unsigned char* data, size_t size) {
        read_header(data, size);
        // jpeg_read_header chose the output colour space from the data.
        const J_COLOR_SPACE space = cinfo_.out_color_space;
        if (space != JCS_RGB && space != JCS_GRAYSCALE && space != JCS_CMYK)
            throw Failure("error: the JPEG data uses a colour space that cannot be shown");
        guarded([&] { jpeg_start_decompress(&cinfo_); });

        // JPEG sizes are at most 65,500 a side: they fit the picture's sizes.
        Picture picture(static_cast<int32_t>(cinfo_.output_width),
                        static_cast<int32_t>(cinfo_.output_height));
        guarded([&] { read_rows(picture); });
        guarded([&] { jpeg_finish_decompress(&cinfo_); });
        return picture;
    }

    JpegSize size(const unsigned char* data, size_t size) {
        read_header(data, size);
        return {static_cast<int32_t>(cinfo_.image_width),
                static_cast<int32_t>(cinfo_.image_height)};
    }

  private:
    void read_header(const unsigned char* data, size_t size) {
        if (size > ULONG_MAX) // jpeg_mem_src takes an unsigned long
            throw Failure("error: the JPEG data is too large");
        guarded([&] {
            jpeg_create_decompress(&cinfo_);
            jpeg_mem_src(&cinfo_, data, static_cast<unsigned long>(size));
            jpeg_read_header(&cinfo_, TRUE);
        });
    }

    // Runs one call into libjpeg. Only trivially destructible objects may live
    // in the frames between here and libjpeg, since a jump skips them.
    template <typename Call> void guarded(Call call) {
        if (setjmp(errors_.resume) != 0)
            throw_error();
        call();
    }

    [[noreturn]] void throw_error() {
        if (errors_.out_of_memory())
            throw std::bad_alloc();
        throw Failure(errors_.message);
    }

    void read_rows(Picture& picture) {
        const JDIMENSION width = cinfo_.output_width;
        const int components = cinfo_.output_components;
        // The row buffer lives in libjpeg's own pool, freed with its state.
        JSAMPARRAY buffer =
            (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                        width * JDIMENSION(components), 1);
        // Adobe's CMYK files store the inks inverted (255 = no ink).
        const bool inverted_inks = cinfo_.saw_Adobe_marker;
        while (cinfo_.output_scanline < cinfo_.output_height) {
            const int32_t y = static_cast<int32_t>(cinfo_.output_scanline);
            jpeg_read_scanlines(&cinfo_, buffer, 1);
            const JSAMPLE* in = buffer[0];
            uint32_t* out = picture.mutable_row(y);
            for (JDIMENSION x = 0; x < width; ++x, in += components) {
                switch (components) {
                case 1:
                    out[x] = uint32_t(in[0]) * 0x010101u;
                    break;
                case 3:
                    out[x] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
                    break;
                default: { // CMYK: what is left of white under the ink
                    const uint32_t flip = inverted_inks ? 0 : 255;
                    const uint32_t white = in[3] ^ flip;
                    out[x] = scale_by(in[0] ^ flip, white) | scale_by(in[1] ^ flip, white) << 8 |
                             scale_by(in[2] ^ flip, white) << 16;
                }
                }
            }
        }
    }

    jpeg_decompress_struct cinfo_{};
    JumpingErrorManager errors_{};
};

} // namespace

Picture decode_jpeg(const unsigned char* data, size_t size) {
    Decompression decompression;
    return decompression.decode(data, size);
}

std::optional<JpegSize> jpeg_size(const unsigned char* data, size_t size) {
    try {
        Decompression decompression;
        return decompression.size(data, size);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

} // namespace duskline::platform
