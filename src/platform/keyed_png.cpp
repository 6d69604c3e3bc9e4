#include "keyed_png.h"

#include <cstring>

#include <QBuffer>
#include <QImageReader>

#include "picture_decode.h"

namespace duskline::platform {
namespace {

uint32_t big_endian_32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}

uint16_t big_endian_16(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint16_t(u[0] << 8 | u[1]);
}

struct Keyed {
    QRgba64 key;           // the transparent colour, alpha 65535
    qsizetype tRNS_at;     // where its chunk begins
    qsizetype tRNS_length; // the whole chunk, head and checksum included
};

// The transparent colour of a 16-bit RGB PNG, and where it is named.
std::optional<Keyed> keyed_16_bit_png(const QByteArray& bytes) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    // The signature, then IHDR: 13 bytes of data, bit depth at 8, colour type at 9.
    if (size < 8 + 25 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0 || big_endian_32(data + 8) != 13 ||
        data[8 + 16] != 16 || data[8 + 17] != 2)
        return std::nullopt;
    for (qsizetype at = 8; size - at >= 12;) {
        const qsizetype length = big_endian_32(data + at);
        if (length > size - at - 12 || std::memcmp(data + at + 4, "IDAT", 4) == 0)
            return std::nullopt;
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) {
            if (length != 6)
                return std::nullopt;
            const char* colour = data + at + 8;
            return Keyed{QRgba64::fromRgba64(big_endian_16(colour), big_endian_16(colour + 2),
                                             big_endian_16(colour + 4), 65535),
                         at, 12 + length};
        }
        at += 12 + length;
    }
    return std::nullopt;
}

uint32_t rounded_to_8_bits(uint32_t v) {
    return (v + 128) / 257;
}

} // namespace

std::optional<Picture> decode_keyed_16_bit_png(const QByteArray& bytes) {
    if constexpr (!qt_scrambles_keyed_16_bit_png)
        return std::nullopt;
    const std::optional<Keyed> keyed = keyed_16_bit_png(bytes);
    if (!keyed)
        return std::nullopt;
    QByteArray without_key = bytes;
    without_key.remove(keyed->tRNS_at, keyed->tRNS_length);
    QBuffer buffer(&without_key);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (size.isValid())
        check_picture_size(size.width(), size.height());
    try {
        QImage image = reader.read();
        if (image.isNull())
            throw Failure(unreadable_picture_message);
        check_picture_size(image.width(), image.height());
        if (image.format() != QImage::Format_RGBX64)
            image = image.convertToFormat(QImage::Format_RGBX64);
        if (image.isNull())
            throw std::bad_alloc();
        Picture picture = Picture::uninitialised(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y) {
            const auto* source = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            uint32_t* target = picture.mutable_row(y);
            for (int x = 0; x < image.width(); ++x) {
                const QRgba64 c = source[x];
                target[x] = c == keyed->key
                                ? 0xFFFFFFu
                                : rounded_to_8_bits(c.red()) | rounded_to_8_bits(c.green()) << 8 |
                                      rounded_to_8_bits(c.blue()) << 16;
            }
        }
        return picture;
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(size.width(), size.height());
    }
}

} // namespace duskline::platform
