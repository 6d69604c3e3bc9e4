// JPEG read and written a row at a time, so that a photograph goes from one
// file to the other without ever being whole in memory: the command-line
// program's way for a JPEG that stays a JPEG. The reader decodes as
// decode_jpeg() does (libjpeg's default decompression) and the writer encodes
// as encode_jpeg() does (the same settings, markers and byte stream), which
// jpeg_rows_test checks.
//
// A baseline JPEG costs libjpeg a few rows of blocks; a progressive one holds
// all its coefficients until the last scan (about 1.5 x 2 bytes a pixel for
// 4:2:0), so its memory grows with the picture. Corrupt data throws a Failure
// with libjpeg's message, running out of memory std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture.h"

namespace duskline::platform {

class JpegRowReader {
  public:
    // Reads the header; data must outlive the reader.
    JpegRowReader(const uint8_t* data, size_t size);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int32_t width() const;
    int32_t height() const;
    // Whether its colours arrive as RGB or grey, which the rows here give;
    // other colour spaces are left to decode_jpeg().
    bool reads_rows() const;
    // Starts decompression; then each call gives the next row, as picture
    // pixels, width() of them.
    void start();
    void read_row(uint32_t* pixels);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

class JpegRowWriter {
  public:
    // A JPEG of width x height at quality (1 to 100) with the colour profile
    // and EXIF data (a TIFF structure) that encode_jpeg() would write.
    JpegRowWriter(int32_t width, int32_t height, int quality, const ColourProfile& profile,
                  const std::vector<uint8_t>& exif);
    ~JpegRowWriter();
    JpegRowWriter(const JpegRowWriter&) = delete;
    JpegRowWriter& operator=(const JpegRowWriter&) = delete;

    // The next row, as picture pixels.
    void write_row(const uint32_t* pixels);
    // After the last row: the file's bytes.
    std::vector<uint8_t> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace duskline::platform
