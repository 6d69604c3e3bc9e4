#include "orientation.h"

namespace duskline::platform {
namespace {

// A bounded view of bytes: every read outside reports failure instead.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint32_t big_endian(size_t at, int count) const {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | data_[at + size_t(i)];
        return value;
    }
    const uint8_t* at(size_t offset) const { return data_ + offset; }

  private:
    const uint8_t* data_;
    size_t size_;
};

// The orientation in a TIFF structure (an EXIF segment's body): IFD0's
// entry 0x0112, a SHORT.
int tiff_orientation(const Bytes& tiff, size_t size) {
    if (size < 8)
        return 1;
    const bool little = tiff.at(0)[0] == 'I' && tiff.at(0)[1] == 'I';
    const bool big = tiff.at(0)[0] == 'M' && tiff.at(0)[1] == 'M';
    if (!little && !big)
        return 1;
    const auto read = [&](size_t at, int count) {
        uint32_t value = tiff.big_endian(at, count);
        if (little) { // the same bytes the other way round
            uint32_t swapped = 0;
            for (int i = 0; i < count; ++i, value >>= 8)
                swapped = swapped << 8 | (value & 0xFF);
            value = swapped;
        }
        return value;
    };
    if (read(2, 2) != 42)
        return 1;
    const size_t directory = read(4, 4);
    if (directory > size || size - directory < 2)
        return 1;
    const size_t entries = read(directory, 2);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (entry > size || size - entry < 12)
            return 1;
        if (read(entry, 2) != 0x0112)
            continue;
        if (read(entry + 2, 2) != 3 || read(entry + 4, 4) != 1)
            return 1;
        const uint32_t value = read(entry + 8, 2);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

} // namespace

int jpeg_orientation(const uint8_t* data, size_t size) {
    const Bytes bytes(data, size);
    if (!bytes.has(0, 2) || bytes.big_endian(0, 2) != 0xFFD8)
        return 1;
    size_t at = 2;
    // Segment after segment up to the start of the image data (SOS).
    while (bytes.has(at, 4) && data[at] == 0xFF) {
        const uint32_t marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            return 1;
        const size_t length = bytes.big_endian(at + 2, 2); // its own two bytes included
        if (length < 2 || !bytes.has(at + 2, length))
            return 1;
        static constexpr uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
        const size_t body = at + 4, body_size = length - 2;
        if (marker == 0xE1 && body_size >= sizeof exif) {
            bool is_exif = true;
            for (size_t i = 0; i < sizeof exif; ++i)
                is_exif = is_exif && data[body + i] == exif[i];
            if (is_exif)
                return tiff_orientation(Bytes(data + body + sizeof exif, body_size - sizeof exif),
                                        body_size - sizeof exif);
        }
        at += 2 + length;
    }
    return 1;
}

Picture oriented(const Picture& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.empty())
        return picture;
    const int32_t w = picture.width(), h = picture.height();
    const bool swaps = orientation >= 5;
    Picture turned = Picture::uninitialised(swaps ? h : w, swaps ? w : h);
    turned.set_colour_profile(picture.colour_profile());
    for (int32_t y = 0; y < turned.height(); ++y) {
        uint32_t* target = turned.mutable_row(y);
        for (int32_t x = 0; x < turned.width(); ++x) {
            // The stored pixel that shows at (x, y).
            int32_t sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            default:
                sx = w - 1 - y, sy = x;
                break; // 8
            }
            target[x] = picture.row(sy)[sx];
        }
    }
    return turned;
}

} // namespace duskline::platform
