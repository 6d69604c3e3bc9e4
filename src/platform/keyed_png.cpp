/*
 * Decodes a 16-bit RGB PNG that has a tRNS colour. keyed_16_bit_png walks the chunks to find the
 * key colour and where its chunk lies. decode_keyed_16_bit_png cuts that chunk from a copy of the
 * bytes so Qt's reader decodes the rest at 16 bits. It then turns each pixel into the packed 8-bit
 * picture, white for the key.
 */
#include "keyed_png.h"

#include <QBuffer>
#include <QImageReader>

#include "picture_decode.h"
#include "png_chunks.h"

namespace duskline::platform {
namespace {

struct Keyed {
    QRgba64 key;           // the transparent colour, alpha 65535
    qsizetype tRNS_at;     // where its chunk begins
    qsizetype tRNS_length; // the whole chunk, head and checksum included
};

// The transparent colour of a 16-bit RGB PNG, and where it is named.
std::optional<Keyed> keyed_16_bit_png(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = size_t(bytes.size());
    // The signature, then IHDR: 13 bytes of data, bit depth at 8, colour type at 9.
    PngChunkReader chunks(data, size);
    const std::optional<PngChunk> header =
        has_png_signature(data, size) ? chunks.next() : std::nullopt;
    // Colour type 2 is PNG truecolour; any other depth or colour type gives nothing.
    if (!header || !header->is("IHDR") || header->length != 13 || header->data[8] != 16 ||
        header->data[9] != 2)
        return std::nullopt;
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        // PNG puts tRNS ahead of the first IDAT, so reaching image data means there is no key.
        if (chunk->is("IDAT"))
            return std::nullopt;
        if (chunk->is("tRNS")) {
            // For truecolour, tRNS holds three 16-bit samples, six bytes; any other length gives
            // nothing.
            if (chunk->length != 6)
                return std::nullopt;
            const uint8_t* colour = chunk->data;
            return Keyed{QRgba64::fromRgba64(big_endian_16(colour), big_endian_16(colour + 2),
                                             big_endian_16(colour + 4), 65535),
                         qsizetype(chunk->offset), qsizetype(chunk->whole_size())};
        }
    }
    return std::nullopt;
}

uint32_t rounded_to_8_bits(uint32_t v) {
    // Rounds to nearest: 32896 gives (32896 + 128) / 257 = 128, and 65535 gives 255.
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
    // The header's size is checked before reader.read() decodes any pixels, so an oversized
    // picture fails early.
    if (size.isValid())
        check_picture_size(size.width(), size.height());
    try {
        QImage image = reader.read();
        if (image.isNull())
            throw Failure(unreadable_picture_message);
        check_picture_size(image.width(), image.height());
        if (image.format() != QImage::Format_RGBX64)
            image = image.convertToFormat(QImage::Format_RGBX64);
        // convertToFormat gives a null image on failure, taken here as running out of memory.
        if (image.isNull())
            throw std::bad_alloc();
        Picture picture = Picture::uninitialised(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y) {
            const auto* source = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            uint32_t* target = picture.mutable_row(y);
            for (int x = 0; x < image.width(); ++x) {
                const QRgba64 c = source[x];
                // RGBX64 pixels all have alpha 65535, as the key has, so == compares just the
                // three colours at 16 bits.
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
