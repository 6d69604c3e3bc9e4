/*
 * Builds whole PNG files in memory: png_file repeats one prepared scanline for every row, deflates
 * the rows with zlib and wraps them in the signature and the IHDR, optional PLTE, IDAT and IEND
 * chunks, each framed by put_chunk. The public makers differ only in the scanline and palette they
 * pass.
 */
#include "png_files.h"

#include <zlib.h>

namespace duskline::test {

namespace {

// Most significant byte first, as PNG stores every length and size.
void put_big_endian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    put_big_endian(out, uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so it starts here.
    const size_t body = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_big_endian(out, uint32_t(crc32(0, out.data() + body, uInt(out.size() - body))));
}

// The file around rows of bytes_per_pixel bytes each, filter byte first.
std::vector<uint8_t> png_file(uint32_t width, uint32_t height, uint8_t colour_type,
                              const std::vector<uint8_t>& palette,
                              const std::vector<uint8_t>& one_row) {
    std::vector<uint8_t> rows;
    rows.reserve(one_row.size() * height);
    for (uint32_t y = 0; y < height; ++y)
        rows.insert(rows.end(), one_row.begin(), one_row.end());
    // compressed_size holds the buffer's capacity going in and the deflated length coming out,
    // which the resize trims to.
    uLongf compressed_size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> compressed(compressed_size);
    compress2(compressed.data(), &compressed_size, rows.data(), uLong(rows.size()), 9);
    compressed.resize(compressed_size);

    std::vector<uint8_t> header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    // Bit depth 8, then compression, filter and interlace methods all 0.
    header.insert(header.end(), {8, colour_type, 0, 0, 0});

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_chunk(file, "IHDR", header);
    if (!palette.empty())
        put_chunk(file, "PLTE", palette);
    put_chunk(file, "IDAT", compressed);
    put_chunk(file, "IEND", {});
    return file;
}

} // namespace

std::vector<uint8_t> one_colour_png(uint32_t width, uint32_t height, Rgb colour) {
    std::vector<uint8_t> row{0}; // no filter
    for (uint32_t x = 0; x < width; ++x)
        row.insert(row.end(), colour.begin(), colour.end());
    return png_file(width, height, 2, {}, row);
}

std::vector<uint8_t> png_stating_size(uint32_t width, uint32_t height) {
    // The rows inflate to height bytes in all, far fewer than width x height RGB pixels need.
    return png_file(width, height, 2, {}, {0}); // a filter byte a row, and nothing after it
}

std::vector<uint8_t> palette_png(uint32_t width, uint32_t height, const std::vector<Rgb>& palette) {
    std::vector<uint8_t> entries;
    for (const Rgb& colour : palette)
        entries.insert(entries.end(), colour.begin(), colour.end());
    // Every pixel indexes the palette's last entry.
    std::vector<uint8_t> row(1 + width, uint8_t(palette.size() - 1));
    row[0] = 0; // no filter
    return png_file(width, height, 3, entries, row);
}

} // namespace duskline::test
