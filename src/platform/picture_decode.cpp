#include "picture_decode.h"

#include <algorithm>
#include <climits>
#include <string>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include "embedded_colour_profile.h"
#include "keyed_png.h"
#include "pixel_layout.h"
#include "png_decode.h"

namespace duskline::platform {
namespace {

// Qt refuses by default to read images above 256 MB. Our own limit is 2^28
// pixels; in the widest format Qt decodes into for us (16 bits a channel,
// RGBA: 8 bytes a pixel) that is 2 GiB.
constexpr int qt_image_reading_limit_mb = 2048;

// Converting a format of Qt's own goes band by band, so it costs at most a
// band of memory beside the image and the picture (about 4 MiB).
constexpr int64_t band_pixels = int64_t(1) << 20;

// Qt's 0xAARRGGBB pixels, in place, as picture pixels: alpha composited over
// white (straight or premultiplied colour), or dropped when opaque.
void convert_in_place(uint32_t* pixels, size_t count, QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
        for (size_t i = 0; i < count; ++i)
            pixels[i] = picture_pixel_from_rgb32(pixels[i]);
        return;
    case QImage::Format_ARGB32:
        for (size_t i = 0; i < count; ++i)
            pixels[i] = picture_pixel_from_argb32(pixels[i]);
        return;
    default: // Format_ARGB32_Premultiplied: the colour already holds c x a / 255
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            const uint32_t lift = (255 - (p >> 24)) * 0x010101u;
            pixels[i] = picture_pixel_from_rgb32((p & 0xFFFFFFu) + lift);
        }
        return;
    }
}

bool converts_in_place(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Decodes into the picture's own buffer, wrapped as a Qt image of the format
// the reader announced. Null when the reader decoded elsewhere after all (it
// then left its image in decoded) or could not decode.
Picture decode_in_place(QImageReader& reader, QSize size, QImage::Format format, QImage& decoded) {
    Picture picture = Picture::uninitialised(size.width(), size.height());
    auto* pixels = picture.mutable_row(0);
    decoded = QImage(reinterpret_cast<uchar*>(pixels), size.width(), size.height(),
                     qsizetype(size.width()) * 4, format);
    if (!reader.read(&decoded) || decoded.isNull()) {
        decoded = QImage();
        return Picture();
    }
    if (decoded.constBits() != reinterpret_cast<const uchar*>(pixels) || decoded.size() != size)
        return Picture();
    const QImage::Format decoded_format = decoded.format();
    decoded = QImage(); // lets go of the wrapped buffer
    convert_in_place(pixels, size_t(size.width()) * size_t(size.height()), decoded_format);
    return picture;
}

// The colour profile, and a JPEG's or PNG's EXIF data, that the bytes carry.
Picture with_embedded_profile(Picture picture, const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = size_t(bytes.size());
    picture.set_colour_profile(embedded_colour_profile(data, size));
    picture.set_exif(embedded_exif(data, size));
    return picture;
}

// Plain 8-bit RGB PNG (what pasted photographs nearly always are) decoded by
// our own decoder: straight into picture pixels with no conversion pass,
// libdeflate inflating the whole stream at once. Null when the data is
// no such PNG, for Qt to read. (Qt turns no PNG by an orientation tag, so
// neither does this.)
Picture decode_plain_png(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = size_t(bytes.size());
    const std::optional<PngSize> stated = png_size(data, size);
    if (!stated)
        return Picture();
    check_picture_size(stated->width, stated->height);
    Picture picture;
    PngDecoding decoding;
    try {
        decoding = decode_png(data, size, picture);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(stated->width, stated->height);
    }
    // A file this decoder finds broken goes to Qt's reader all the same: Qt
    // then says whether it reads, so a fault of ours can cost time, never a
    // picture.
    return decoding == PngDecoding::decoded ? picture : Picture();
}

Picture checked_conversion(const QImage& image) {
    check_picture_size(image.width(), image.height());
    try {
        return picture_from_image(image);
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(image.width(), image.height());
    }
}

} // namespace

Picture decode_picture(const QByteArray& bytes, OrientationTag orientation) {
    if (Picture picture = decode_plain_png(bytes); !picture.empty())
        return with_embedded_profile(std::move(picture), bytes);
    QImageReader::setAllocationLimit(qt_image_reading_limit_mb);
    if (std::optional<Picture> keyed = decode_keyed_16_bit_png(bytes))
        return with_embedded_profile(std::move(*keyed), bytes);
    QByteArray data = bytes; // shares, never copies: the buffer only reads
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format is told by the content
    reader.setAutoTransform(orientation == OrientationTag::applied);
    QSize size = reader.size();
    if (size.height() < 0 && size.height() > INT_MIN)
        size.setHeight(-size.height()); // a top-down BMP's, as it is stored
    if (size.isValid())
        check_picture_size(size.width(), size.height());

    QImage decoded;
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && !size.isEmpty() && converts_in_place(format)) {
        try {
            Picture picture = decode_in_place(reader, size, format, decoded);
            if (!picture.empty())
                return with_embedded_profile(std::move(picture), bytes);
        } catch (const std::bad_alloc&) {
            throw PictureOutOfMemory(size.width(), size.height());
        }
    } else {
        decoded = reader.read();
    }
    if (decoded.isNull()) {
        // Qt's reader tells no more than that it failed. When the image it
        // decodes into cannot be had, memory is what it lacked.
        if (size.isValid() && !size.isEmpty() && format != QImage::Format_Invalid &&
            QImage(size, format).isNull())
            throw PictureOutOfMemory(size.width(), size.height());
        throw Failure(unreadable_picture_message);
    }
    return with_embedded_profile(checked_conversion(decoded), bytes);
}

Picture picture_from_image(const QImage& image) {
    if (image.isNull())
        return Picture();
    const int width = image.width();
    const int height = image.height();
    Picture picture = Picture::uninitialised(width, height);
    // Each band of rows in a format that converts in place: the image's own
    // when it has one, else a converted copy of the band.
    const QImage::Format format = converts_in_place(image.format()) ? image.format()
                                  : image.hasAlphaChannel()         ? QImage::Format_ARGB32
                                                                    : QImage::Format_RGB32;
    const int band_rows = static_cast<int>(std::clamp<int64_t>(band_pixels / width, 1, height));
    for (int top = 0; top < height; top += band_rows) {
        const int rows = std::min(band_rows, height - top);
        QImage converted;
        const QImage* band = &image;
        int band_top = top;
        if (image.format() != format) {
            QImage slice(image.constScanLine(top), width, rows, image.bytesPerLine(),
                         image.format());
            if (image.colorCount() > 0)
                slice.setColorTable(image.colorTable());
            converted = slice.convertToFormat(format);
            if (converted.isNull())
                throw std::bad_alloc();
            band = &converted;
            band_top = 0;
        }
        for (int y = 0; y < rows; ++y) {
            uint32_t* target = picture.mutable_row(top + y);
            std::copy_n(reinterpret_cast<const uint32_t*>(band->constScanLine(band_top + y)), width,
                        target);
            convert_in_place(target, size_t(width), format);
        }
    }
    return picture;
}

QImage image_from_picture(const Picture& picture) {
    if (picture.empty())
        return QImage();
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    if (const ColourProfile& profile = picture.colour_profile(); profile != nullptr)
        image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(
            reinterpret_cast<const char*>(profile->data()), qsizetype(profile->size()))));
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* source = picture.row(y);
        auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < picture.width(); ++x)
            target[x] = rgb32_from_picture_pixel(source[x]);
    }
    return image;
}

} // namespace duskline::platform
