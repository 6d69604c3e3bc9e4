/*
 * Offers a picture to the clipboard as PNG and as a Qt image. The constructor starts the PNG
 * encoding on a separate task. png() waits for that result and encodes again if it came back
 * empty. image() converts the picture once and keeps the result, and any other image/ type is
 * written by Qt's writers from that image and kept per type. The encoder is given stop_, which the
 * destructor sets before waiting, so no task outlives picture_.
 */
#include "picture_mime_data.h"

#include <QBuffer>
#include <QImageWriter>

#include "picture_decode.h"
#include "png_encode.h"

namespace duskline::platform {
namespace {

const QString png_type = QStringLiteral("image/png");
const QString qt_image_type = QStringLiteral("application/x-qt-image");

} // namespace

PictureMimeData::PictureMimeData(const Picture& picture) : picture_(picture) {
    // The encoder reads picture_ but never copies the value: its storage's
    // count of owners changes only on this thread.
    png_future_ = std::async(std::launch::async, [this] { return encoded_png(); });
}

PictureMimeData::~PictureMimeData() {
    stop_ = true;
    if (png_future_.valid())
        png_future_.wait();
}

QByteArray PictureMimeData::png() const {
    // The future is valid only until its first get; after that png_ holds the result.
    if (png_future_.valid())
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
        // The encoder asks for a buffer of a given size; the byte array is resized and its storage
        // handed back to be filled.
        encode_png(picture_, [&bytes](size_t size) {
            bytes.resize(qsizetype(size));
            return reinterpret_cast<uint8_t*>(bytes.data());
        }, options);
    } catch (...) {
        // This also catches an encode ended early because stop_ was set.
        bytes.clear(); // Qt encodes from the image instead, if it can
    }
    return bytes;
}

QStringList PictureMimeData::formats() const { return {png_type, qt_image_type}; }

bool PictureMimeData::hasFormat(const QString& mime_type) const {
    return mime_type == png_type || mime_type == qt_image_type;
}

QVariant PictureMimeData::retrieveData(const QString& mime_type, QMetaType type) const {
    // The Qt image type asked for as bytes is neither PNG nor image/, so it gets an empty value.
    if (mime_type == qt_image_type && type.id() != QMetaType::QByteArray)
        return image();
    if (mime_type == png_type)
        return png();
    if (mime_type.startsWith(QLatin1String("image/")))
        return encoded(mime_type);
    return {};
}

QImage PictureMimeData::image() const {
    if (image_.isNull()) {
        try {
            image_ = image_from_picture(picture_);
        } catch (const std::bad_alloc&) {
            // A failed conversion is not kept, so a later request tries again.
            return {};
        }
    }
    return image_;
}

QByteArray PictureMimeData::encoded(const QString& mime_type) const {
    const auto kept = others_.constFind(mime_type);
    if (kept != others_.constEnd())
        return *kept;
    QByteArray bytes;
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mime_type.toLatin1());
    const QImage picture_image = image();
    if (!formats.isEmpty() && !picture_image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, formats.first());
        // A writer that fails leaves an empty entry rather than partial bytes.
        if (!writer.write(picture_image))
            bytes.clear();
    }
    // Empty results are kept too, so a type that cannot be written is not tried again.
    others_.insert(mime_type, bytes);
    return bytes;
}

} // namespace duskline::platform
