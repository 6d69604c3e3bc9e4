#include "picture_mime_data.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include "picture_decode.h"
#include "png_encode.h"

namespace duskline::platform {
namespace {

const QString png_type = QStringLiteral("image/png");
const QString bmp_type = QStringLiteral("image/bmp");
const QString qt_image_type = QStringLiteral("application/x-qt-image");

// Formats no receiver of a photograph wants: XPM is text, a 24-megapixel
// picture takes half a minute and 240 MB to write (which a clipboard manager
// saving every format at exit would wait for); XBM and PBM keep one bit a
// pixel.
bool offered(const QString& format) {
    return format != QLatin1String("image/x-xpixmap") &&
           format != QLatin1String("image/x-xbitmap") &&
           format != QLatin1String("image/x-portable-bitmap");
}

// What other programs are offered: PNG, then BMP (what receivers ask for
// most), then every other format Qt writes; listing them all here, in this
// order, is what puts PNG and BMP first in the X clipboard's targets. Qt's
// own image type stays out of the list,
// since Qt offers every format it writes wherever that type is listed; the
// program itself still finds its image (hasFormat).
const QStringList& offered_formats() {
    static const QStringList formats = [] {
        QStringList list = {png_type, bmp_type};
        for (const QByteArray& type : QImageWriter::supportedMimeTypes()) {
            const QString format = QString::fromLatin1(type);
            if (!list.contains(format) && offered(format))
                list.append(format);
        }
        return list;
    }();
    return formats;
}

} // namespace

PictureMimeData::PictureMimeData(const Picture& picture) : picture_(picture) {
    // The encoder reads picture_ but never copies the value: its storage's
    // count of owners changes only on this thread.
    png_future_ = std::async(std::launch::async, [this] { return encoded_png(); }).share();
}

PictureMimeData::~PictureMimeData() {
    stop_ = true;
    png_future_.wait();
    std::lock_guard<std::mutex> lock(others_mutex_);
    for (const std::shared_future<QByteArray>& other : others_)
        other.wait();
}

QByteArray PictureMimeData::png() const {
    if (png_.isEmpty())
        png_ = png_future_.get();
    // The encoder found no memory; by the time the PNG is asked for, there
    // may be some again.
    if (png_.isEmpty())
        png_ = encoded_png();
    return png_;
}

QByteArray PictureMimeData::encoded_png() const {
    QByteArray bytes;
    try {
        PngOptions options;
        options.stop = &stop_;
        const std::optional<size_t> size = encode_png(
            picture_,
            [&bytes](size_t bound) {
                bytes.resize(qsizetype(bound));
                return reinterpret_cast<uint8_t*>(bytes.data());
            },
            options);
        bytes.resize(size ? qsizetype(*size) : 0);
    } catch (...) {
        bytes.clear(); // Qt encodes from the image instead, if it can
    }
    return bytes;
}

QStringList PictureMimeData::formats() const {
    return offered_formats();
}

bool PictureMimeData::hasFormat(const QString& mime_type) const {
    // Qt's Wayland clipboard, given data that has Qt's image, encodes every
    // image type another program asks for from that image itself, PNG at
    // zlib's default level: 11-13 s for a 24-megapixel photograph, where the
    // PNG made here is ready in a fraction of a second. Without the image
    // it asks this data for the bytes of each type.
    static const bool wayland =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (mime_type == qt_image_type)
        return !wayland;
    return offered_formats().contains(mime_type);
}

QVariant PictureMimeData::retrieveData(const QString& mime_type, QMetaType type) const {
    if (mime_type == qt_image_type && type.id() != QMetaType::QByteArray)
        return image();
    // Qt's own image as bytes is a PNG: given the one already made, or Qt
    // would encode another on every request of it.
    if (mime_type == png_type || mime_type == qt_image_type)
        return png();
    if (mime_type.startsWith(QLatin1String("image/")))
        return encoding(mime_type).get();
    return {};
}

std::shared_future<QByteArray> PictureMimeData::encoding(const QString& mime_type) const {
    // Another program names the format: only those offered are kept.
    if (mime_type == png_type || !offered_formats().contains(mime_type)) {
        std::promise<QByteArray> none;
        none.set_value({});
        return none.get_future().share();
    }
    std::lock_guard<std::mutex> lock(others_mutex_);
    const auto kept = others_.constFind(mime_type);
    if (kept != others_.constEnd())
        return *kept;
    std::shared_future<QByteArray> bytes;
    try {
        bytes = std::async(std::launch::async, [this, mime_type] {
                    return encoded(mime_type);
                }).share();
    } catch (const std::system_error&) { // no thread to be had: encoded here
        std::promise<QByteArray> here;
        here.set_value(encoded(mime_type));
        bytes = here.get_future().share();
    }
    others_.insert(mime_type, bytes);
    return bytes;
}

QImage PictureMimeData::image() const {
    std::lock_guard<std::mutex> lock(image_mutex_);
    if (image_.isNull()) {
        try {
            image_ = image_from_picture(picture_);
        } catch (const std::bad_alloc&) {
            return {};
        }
    }
    return image_;
}

QByteArray PictureMimeData::encoded(const QString& mime_type) const {
    QByteArray bytes;
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mime_type.toLatin1());
    const QImage picture_image = image();
    if (!formats.isEmpty() && !picture_image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, formats.first());
        try {
            if (!writer.write(picture_image))
                bytes.clear();
        } catch (const std::bad_alloc&) {
            bytes.clear();
        }
    }
    return bytes;
}

} // namespace duskline::platform
