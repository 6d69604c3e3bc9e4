/*
 * Encodes a whole Picture to JPEG in one call. encode_jpeg builds a Compression, whose encode
 * points libjpeg at an in-memory destination, writes the EXIF and ICC markers, packs each picture
 * row into RGB samples, finishes the stream and copies it out. A fatal libjpeg error jumps back to
 * the setjmp in encode and is thrown from there. Either way, the destructor releases the libjpeg
 * state and the output buffer.
 */
#include "jpeg_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "failure.h"
#include "jpeg_errors.h"

namespace duskline::platform {
namespace {

// Owns cinfo_, its error manager and jpeg_mem_dest's buffer for one encode call. cinfo_.err points
// into errors_, so the object is neither copied nor moved.
class Compression {
  public:
    Compression() { cinfo_.err = errors_.install(); }
    ~Compression() {
        jpeg_destroy_compress(&cinfo_);
        std::free(buffer_); // jpeg_mem_dest's, grown with malloc
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;

    std::vector<uint8_t> encode(const Picture& picture, int quality,
                                const std::vector<uint8_t>& exif) {
        // "Exif\0\0", then the TIFF structure, in one marker's 65533 bytes.
        std::vector<JOCTET> exif_marker;
        // A TIFF of up to 65527 bytes fits after the six-byte name. A longer one, or none, leaves
        // the marker empty and the file without EXIF.
        if (!exif.empty() && exif.size() <= 65533 - 6) {
            static constexpr JOCTET name[] = {'E', 'x', 'i', 'f', 0, 0};
            exif_marker.assign(name, name + sizeof name);
            exif_marker.insert(exif_marker.end(), exif.begin(), exif.end());
        }
        std::vector<JSAMPLE> row(size_t(picture.width()) * 3);
        if (setjmp(errors_.resume) != 0) {
            if (errors_.out_of_memory())
                throw std::bad_alloc();
            throw Failure("error: the image could not be encoded as JPEG");
        }
        jpeg_create_compress(&cinfo_);
        jpeg_mem_dest(&cinfo_, &buffer_, &size_);
        cinfo_.image_width = JDIMENSION(picture.width());
        cinfo_.image_height = JDIMENSION(picture.height());
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, quality, TRUE);
        // Exact integer transform, as slow as it is exact: a photograph is
        // saved once.
        cinfo_.dct_method = JDCT_ISLOW;
        // Markers may only be written between jpeg_start_compress and the first scanline, so EXIF
        // and the colour profile go here, EXIF first.
        jpeg_start_compress(&cinfo_, TRUE);
        if (!exif_marker.empty())
            jpeg_write_marker(&cinfo_, JPEG_APP0 + 1, exif_marker.data(),
                              unsigned(exif_marker.size()));
        if (const ColourProfile& icc = picture.colour_profile(); icc != nullptr && !icc->empty())
            jpeg_write_icc_profile(&cinfo_, icc->data(), unsigned(icc->size()));
        while (cinfo_.next_scanline < cinfo_.image_height) {
            const uint32_t* pixels = picture.row(int32_t(cinfo_.next_scanline));
            for (int32_t x = 0; x < picture.width(); ++x) {
                // Picture pixels keep red in the low byte, green in the next and blue in bits 16
                // to 23: 0x00336699 gives R 0x99, G 0x66, B 0x33.
                row[3 * size_t(x)] = JSAMPLE(pixels[x]);
                row[3 * size_t(x) + 1] = JSAMPLE(pixels[x] >> 8);
                row[3 * size_t(x) + 2] = JSAMPLE(pixels[x] >> 16);
            }
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&cinfo_, rows, 1);
        }
        jpeg_finish_compress(&cinfo_);
        // jpeg_finish_compress sets size_. The bytes are copied because buffer_ stays with this
        // object and is freed by its destructor.
        return std::vector<uint8_t>(buffer_, buffer_ + size_);
    }

  private:
    jpeg_compress_struct cinfo_{};
    JumpingErrorManager errors_{};
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace

std::vector<uint8_t> encode_jpeg(const Picture& picture, int quality,
                                 const std::vector<uint8_t>& exif) {
    Compression compression;
    return compression.encode(picture, quality, exif);
}

} // namespace duskline::platform
