#include "clipboard.h"

#include <algorithm>
#include <new>
#include <string>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include "failure.h"
#include "pixel_layout.h"

namespace duskline::platform {
namespace {

const char* const unreadable_message = "error: the picture on the clipboard could not be read";

// Qt refuses by default to read images above 256 MB. Our own limit is 2^28
// pixels; in the widest format Qt decodes into for us (16 bits a channel,
// RGBA: 8 bytes a pixel) that is 2 GiB.
constexpr int qt_image_reading_limit_mb = 2048;

// Conversion goes band by band, so converting costs at most a band of memory
// beside the image and the picture (about 4 MiB).
constexpr int64_t band_pixels = int64_t(1) << 20;

// The image as a picture, after the size check.
Picture checked_picture(const QImage& image) {
    check_clipboard_picture_size(image.width(), image.height());
    return picture_from_image(image);
}

// The picture from one offered format's encoded bytes, refused before decoding
// when the data states a size beyond the limits. Null when Qt cannot read it.
QImage read_encoded(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format is told by the content
    const QSize size = reader.size();
    if (size.isValid())
        check_clipboard_picture_size(size.width(), size.height());
    return reader.read();
}

bool readable_format(const QString& mime_type) {
    return QImageReader::supportedMimeTypes().contains(mime_type.toLatin1());
}

const QMimeData* clipboard_contents() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

} // namespace

bool clipboard_has_picture() {
    const QMimeData* contents = clipboard_contents();
    if (contents == nullptr)
        return false;
    if (contents->hasImage())
        return true;
    const QStringList formats = contents->formats();
    return std::any_of(formats.begin(), formats.end(), readable_format);
}

Picture read_clipboard_picture() {
    QImageReader::setAllocationLimit(qt_image_reading_limit_mb);
    const QMimeData* contents = clipboard_contents();
    if (contents == nullptr)
        throw Failure(unreadable_message);
    // Encoded formats first, in the order offered: their size is known before
    // decoding. Then the image Qt itself gives (in-process, or converted).
    for (const QString& format : contents->formats()) {
        if (!readable_format(format))
            continue;
        const QImage image = read_encoded(contents->data(format));
        if (!image.isNull())
            return checked_picture(image);
    }
    if (contents->hasImage()) {
        const QImage image = qvariant_cast<QImage>(contents->imageData());
        if (!image.isNull())
            return checked_picture(image);
    }
    throw Failure(unreadable_message);
}

void check_clipboard_picture_size(int64_t width, int64_t height) {
    // The sides are checked first, so the product is at most 10^10.
    if (width <= max_clipboard_picture_side && height <= max_clipboard_picture_side &&
        width * height <= max_clipboard_picture_pixels)
        return;
    throw Failure("error: the picture on the clipboard is too large to paste (" +
                  std::to_string(width) + " x " + std::to_string(height) +
                  " pixels); the largest is 268 megapixels, at most 100000 pixels on a side");
}

void write_clipboard_picture(const Picture& picture) {
    const QImage image = image_from_picture(picture); // before emptying: may run out of memory
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || image.isNull())
        throw Failure("error: the picture could not be put on the clipboard");
    clipboard->clear();
    clipboard->setImage(image);
    const QMimeData* contents = clipboard->mimeData();
    if (contents == nullptr || !contents->hasImage() ||
        qvariant_cast<QImage>(contents->imageData()).size() != image.size())
        throw Failure("error: the picture could not be put on the clipboard");
}

Picture picture_from_image(const QImage& image) {
    if (image.isNull())
        return Picture();
    const int width = image.width();
    const int height = image.height();
    Picture picture(width, height);
    // Premultiplied colour c x a / 255 (rounded by Qt) plus 255 - a per channel
    // is the composite over white; an opaque format has a = 255 throughout.
    const bool transparent = image.hasAlphaChannel();
    const QImage::Format format =
        transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const uint32_t opaque_bits = transparent ? 0 : 0xFF000000u;
    const int band_rows = static_cast<int>(std::clamp<int64_t>(band_pixels / width, 1, height));
    for (int top = 0; top < height; top += band_rows) {
        const int rows = std::min(band_rows, height - top);
        // The band's rows in the wanted format: the image's own, or a converted copy.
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
            const auto* source =
                reinterpret_cast<const uint32_t*>(band->constScanLine(band_top + y));
            uint32_t* target = picture.mutable_row(top + y);
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = source[x] | opaque_bits;
                const uint32_t lift = (255 - (pixel >> 24)) * 0x010101u;
                target[x] = picture_pixel_from_rgb32((pixel & 0xFFFFFFu) + lift);
            }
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
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* source = picture.row(y);
        auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < picture.width(); ++x)
            target[x] = rgb32_from_picture_pixel(source[x]);
    }
    return image;
}

} // namespace duskline::platform
