/*
 * Streams JPEG through libjpeg one row at a time. Reader and writer each keep their libjpeg
 * struct, error manager and buffers in a heap State whose destructor destroys the libjpeg object.
 * Each call into libjpeg goes through guarded, so a fatal error jumps back there and is thrown as
 * Failure or std::bad_alloc. The reader runs constructor, start, then read_row once per row. The
 * writer runs constructor (headers and markers), write_row once per row, then finish; its bytes go
 * into a vector that its own destination manager grows 64 KiB at a time.
 */
#include "jpeg_rows.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "failure.h"
#include "jpeg_errors.h"

namespace duskline::platform {
namespace {

[[noreturn]] void throw_error(const JumpingErrorManager& errors, const char* encoding) {
    if (errors.out_of_memory())
        throw std::bad_alloc();
    // A null encoding passes on libjpeg's own text, as the reader does for corrupt data; the
    // writer passes encoding_failed instead.
    throw Failure(encoding != nullptr ? encoding : errors.message);
}

// Runs one call into libjpeg. Only trivially destructible objects live in
// the frames between here and libjpeg, since a jump skips them.
template <typename Call>
void guarded(JumpingErrorManager& errors, const char* encoding, Call call) {
    // On the first pass setjmp gives 0 and the call runs; a fatal error inside it longjmps back
    // here with 1.
    if (setjmp(errors.resume) != 0)
        throw_error(errors, encoding);
    call();
}

constexpr const char* encoding_failed = "error: the image could not be encoded as JPEG";

} // namespace

struct JpegRowReader::State {
    jpeg_decompress_struct cinfo{};
    JumpingErrorManager errors{};
    JSAMPARRAY buffer = nullptr;
    ~State() { jpeg_destroy_decompress(&cinfo); }
};

JpegRowReader::JpegRowReader(const uint8_t* data, size_t size) : state_(new State) {
    // Where unsigned long is 32 bits, a buffer over 4 GiB would otherwise be cut short by the
    // cast.
    if (size > ULONG_MAX) // jpeg_mem_src takes an unsigned long
        throw Failure("error: the JPEG data is too large");
    State& s = *state_;
    s.cinfo.err = s.errors.install();
    guarded(s.errors, nullptr, [&] {
        jpeg_create_decompress(&s.cinfo);
        jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
        jpeg_read_header(&s.cinfo, TRUE);
    });
}

JpegRowReader::~JpegRowReader() = default;

int32_t JpegRowReader::width() const {
    return int32_t(state_->cinfo.image_width);
}

int32_t JpegRowReader::height() const {
    return int32_t(state_->cinfo.image_height);
}

// jpeg_read_header picks out_color_space from the file: grey stays grey and YCbCr becomes RGB,
// while four-component files leave it at something read_row does not unpack.
bool JpegRowReader::reads_rows() const {
    return state_->cinfo.out_color_space == JCS_RGB ||
           state_->cinfo.out_color_space == JCS_GRAYSCALE;
}

void JpegRowReader::start() {
    State& s = *state_;
    guarded(s.errors, nullptr, [&] {
        jpeg_start_decompress(&s.cinfo);
        // The one-row buffer holds output_width × output_components samples. It comes from
        // libjpeg's image pool and is released with the decompression.
        s.buffer = (*s.cinfo.mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
            s.cinfo.output_width * JDIMENSION(s.cinfo.output_components), 1);
    });
}

void JpegRowReader::read_row(uint32_t* pixels) {
    State& s = *state_;
    guarded(s.errors, nullptr, [&] { jpeg_read_scanlines(&s.cinfo, s.buffer, 1); });
    const JSAMPLE* in = s.buffer[0];
    const JDIMENSION width = s.cinfo.output_width;
    if (s.cinfo.output_components == 1) {
        for (JDIMENSION x = 0; x < width; ++x)
            pixels[x] = uint32_t(in[x]) * 0x010101u;
    } else {
        for (JDIMENSION x = 0; x < width; ++x, in += 3)
            pixels[x] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
    }
}

namespace {

// The encoded bytes go into a vector of ours, grown a piece at a time:
// jpeg_mem_dest's buffer is only handed back when the file is finished, so
// a writer given up half-way could not free it.
struct VectorDestination {
    jpeg_destination_mgr base; // first member: libjpeg sees only this part
    std::vector<uint8_t>* bytes;
};

constexpr size_t destination_piece = size_t(1) << 16;

void start_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    destination->bytes->resize(destination_piece);
    destination->base.next_output_byte = destination->bytes->data();
    destination->base.free_in_buffer = destination_piece;
}

boolean grow_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    std::vector<uint8_t>& bytes = *destination->bytes;
    const size_t used = bytes.size();
    bool grown = true;
    try {
        // libjpeg calls this only when free_in_buffer is 0, so the vector is full. A 65536-byte
        // vector becomes 131072, and writing resumes at offset 65536.
        bytes.resize(used + destination_piece);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) // the jump leaves no handler half-done behind it
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    // resize may have moved the storage, so the write position is computed afresh from data().
    destination->base.next_output_byte = bytes.data() + used;
    destination->base.free_in_buffer = destination_piece;
    return TRUE;
}

void end_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    // jpeg_finish_compress calls this to cut the unused tail: a 131072-byte vector with 1000 bytes
    // free keeps 130072.
    destination->bytes->resize(destination->bytes->size() - destination->base.free_in_buffer);
}

} // namespace

struct JpegRowWriter::State {
    jpeg_compress_struct cinfo{};
    JumpingErrorManager errors{};
    VectorDestination destination{};
    std::vector<uint8_t> bytes;
    std::vector<JSAMPLE> row;
    ~State() { jpeg_destroy_compress(&cinfo); }
};

JpegRowWriter::JpegRowWriter(int32_t width, int32_t height, int quality,
                             const ColourProfile& profile, const std::vector<uint8_t>& exif)
    : state_(new State) {
    State& s = *state_;
    // "Exif\0\0", then the TIFF structure, in one marker's 65533 bytes.
    std::vector<JOCTET> exif_marker;
    // As in encode_jpeg, a TIFF over 65527 bytes is dropped and the file gets no EXIF.
    if (!exif.empty() && exif.size() <= 65533 - 6) {
        static constexpr JOCTET name[] = {'E', 'x', 'i', 'f', 0, 0};
        exif_marker.resize(sizeof name + exif.size());
        std::memcpy(exif_marker.data(), name, sizeof name);
        std::memcpy(exif_marker.data() + sizeof name, exif.data(), exif.size());
    }
    s.row.resize(size_t(width) * 3);
    s.cinfo.err = s.errors.install();
    guarded(s.errors, encoding_failed, [&] {
        jpeg_create_compress(&s.cinfo);
        s.destination.base.init_destination = start_destination;
        s.destination.base.empty_output_buffer = grow_destination;
        s.destination.base.term_destination = end_destination;
        s.destination.bytes = &s.bytes;
        // The destination lives inside State, so cinfo.dest stays valid as long as cinfo does.
        s.cinfo.dest = &s.destination.base;
        s.cinfo.image_width = JDIMENSION(width);
        s.cinfo.image_height = JDIMENSION(height);
        s.cinfo.input_components = 3;
        s.cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&s.cinfo);
        jpeg_set_quality(&s.cinfo, quality, TRUE);
        s.cinfo.dct_method = JDCT_ISLOW;
        // The markers must follow jpeg_start_compress and come before the first row, which is why
        // they are written here and not in write_row.
        jpeg_start_compress(&s.cinfo, TRUE);
        if (!exif_marker.empty())
            jpeg_write_marker(&s.cinfo, JPEG_APP0 + 1, exif_marker.data(),
                              unsigned(exif_marker.size()));
        if (profile != nullptr && !profile->empty())
            jpeg_write_icc_profile(&s.cinfo, profile->data(), unsigned(profile->size()));
    });
}

JpegRowWriter::~JpegRowWriter() = default;

void JpegRowWriter::write_row(const uint32_t* pixels) {
    State& s = *state_;
    JSAMPLE* out = s.row.data();
    // The width comes from the row buffer sized in the constructor, so pixels must hold at least
    // that many values.
    const size_t width = s.row.size() / 3;
    for (size_t x = 0; x < width; ++x, out += 3) {
        out[0] = JSAMPLE(pixels[x]);
        out[1] = JSAMPLE(pixels[x] >> 8);
        out[2] = JSAMPLE(pixels[x] >> 16);
    }
    JSAMPROW rows[] = {s.row.data()};
    guarded(s.errors, encoding_failed, [&] { jpeg_write_scanlines(&s.cinfo, rows, 1); });
}

std::vector<uint8_t> JpegRowWriter::finish() {
    State& s = *state_;
    guarded(s.errors, encoding_failed, [&] { jpeg_finish_compress(&s.cinfo); });
    // term_destination has already cut the vector to the file's length, so it is moved out as it
    // is.
    return std::move(s.bytes);
}

} // namespace duskline::platform
