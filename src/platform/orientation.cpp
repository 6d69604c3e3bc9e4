/*
 * Reads and applies the EXIF orientation tag. exif_body walks a JPEG's segments from the start
 * marker to the image data, looking for an APP1 Exif segment. orientation_entry parses that TIFF
 * body's header and first directory for the 0x0112 entry. jpeg_orientation reads the entry's
 * value, exif_upright rewrites it to 1, and oriented remaps pixels to match. Reads are checked
 * against the size first, so damaged data yields 1 or nothing.
 */
#include "orientation.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "png_chunks.h"
#include "png_exif.h"

namespace duskline::platform {
namespace {

// A bounded view of bytes: every read outside reports failure instead.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Written so no sum can overflow: with size 10, at 8 and count 4, the test 4 <= 10 - 8 fails.
    bool has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    // Does no bounds check of its own; callers check the range first.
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

// Where IFD0's orientation entry (0x0112, one SHORT) lies in a TIFF
// structure (an EXIF segment's body), and the structure's byte order;
// nothing when it has none or is damaged.
struct OrientationEntry {
    size_t at;
    bool little_endian;
};

std::optional<OrientationEntry> orientation_entry(const Bytes& tiff, size_t size) {
    if (size < 8)
        return std::nullopt;
    const bool little = tiff.at(0)[0] == 'I' && tiff.at(0)[1] == 'I';
    const bool big = tiff.at(0)[0] == 'M' && tiff.at(0)[1] == 'M';
    if (!little && !big)
        return std::nullopt;
    const auto read = [&](size_t at, int count) {
        uint32_t value = tiff.big_endian(at, count);
        // Worked example: bytes 2A 00 read as 0x2A00 and swap to 0x002A, which is 42.
        if (little) { // the same bytes the other way round
            uint32_t swapped = 0;
            for (int i = 0; i < count; ++i, value >>= 8)
                swapped = swapped << 8 | (value & 0xFF);
            value = swapped;
        }
        return value;
    };
    if (read(2, 2) != 42)
        return std::nullopt;
    const size_t directory = read(4, 4);
    // The directory offset counts from the TIFF header and must leave room for the two-byte entry
    // count.
    if (directory > size || size - directory < 2)
        return std::nullopt;
    const size_t entries = read(directory, 2);
    for (size_t i = 0; i < entries; ++i) {
        // Each entry is 12 bytes: tag, type, count, then a four-byte value field at +8.
        const size_t entry = directory + 2 + 12 * i;
        if (entry > size || size - entry < 12)
            return std::nullopt;
        if (read(entry, 2) != 0x0112)
            continue;
        // Type 3 is SHORT. An orientation entry of another type or count ends the search with
        // nothing; later entries are not tried.
        if (read(entry + 2, 2) != 3 || read(entry + 4, 4) != 1)
            return std::nullopt;
        return OrientationEntry{entry, little};
    }
    return std::nullopt;
}

// The body of a JPEG's APP1 "Exif" segment (offset and size), looked for
// among the segments ahead of the image data; nothing when there is none.
std::optional<std::pair<size_t, size_t>> exif_body(const uint8_t* data, size_t size) {
    const Bytes bytes(data, size);
    if (!bytes.has(0, 2) || bytes.big_endian(0, 2) != 0xFFD8)
        return std::nullopt;
    size_t at = 2;
    // Segment after segment up to the start of the image data (SOS).
    while (bytes.has(at, 4) && data[at] == 0xFF) {
        const uint32_t marker = data[at + 1];
        // SOS starts the image data and EOI ends the file, so no EXIF segment is looked for past
        // either.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        const size_t length = bytes.big_endian(at + 2, 2); // its own two bytes included
        if (length < 2 || !bytes.has(at + 2, length))
            return std::nullopt;
        static constexpr uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
        const size_t body = at + 4, body_size = length - 2;
        if (marker == 0xE1 && body_size >= sizeof exif &&
            std::equal(exif, exif + sizeof exif, data + body))
            return std::pair{body + sizeof exif, body_size - sizeof exif};
        // The two marker bytes plus the length: an APP0 of length 16 at offset 2 puts the next
        // marker at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

int jpeg_orientation(const uint8_t* data, size_t size) {
    const auto body = exif_body(data, size);
    if (!body)
        return 1;
    const Bytes tiff(data + body->first, body->second);
    const auto entry = orientation_entry(tiff, body->second);
    if (!entry)
        return 1;
    const uint8_t* value = tiff.at(entry->at + 8);
    // A SHORT fills the first two bytes of the value field, in the structure's byte order.
    const uint32_t orientation =
        entry->little_endian ? value[0] | value[1] << 8 : value[0] << 8 | value[1];
    return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
}

ExifData jpeg_exif(const uint8_t* data, size_t size) {
    const auto body = exif_body(data, size);
    // A segment holding only the six-byte name gives null too.
    if (!body || body->second == 0)
        return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(data + body->first,
                                                        data + body->first + body->second);
}

ExifData embedded_exif(const uint8_t* data, size_t size) {
    return has_png_signature(data, size) ? png_exif(data, size) : jpeg_exif(data, size);
}

std::vector<uint8_t> exif_upright(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> upright = tiff;
    if (const auto entry = orientation_entry(Bytes(tiff.data(), tiff.size()), tiff.size())) {
        // Writes the SHORT 1 in the structure's byte order: 01 00 little-endian, 00 01 big-endian.
        upright[entry->at + 8] = entry->little_endian ? 1 : 0;
        upright[entry->at + 9] = entry->little_endian ? 0 : 1;
    }
    return upright;
}

Picture oriented(const Picture& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.empty())
        return picture;
    const int32_t w = picture.width(), h = picture.height();
    const bool swaps = orientation >= 5;
    // Orientations 5 to 8 swap the sides: a 4 × 3 picture turns into 3 × 4.
    Picture turned = Picture::uninitialised(swaps ? h : w, swaps ? w : h);
    turned.set_colour_profile(picture.colour_profile());
    turned.set_exif(picture.exif());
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
                // With w 4 and h 3, target (0, 0) reads stored (0, 2), the bottom-left pixel,
                // which is a quarter turn clockwise.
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
