// A JPEG that carries a camera's orientation tag: Qt's JPEG of the image,
// tagged as cameras and phones tag theirs.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "orientation_tag.h"

namespace duskline {

inline QByteArray jpeg_with_orientation(const QImage& image, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95))
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const std::vector<uint8_t> tagged =
        with_orientation_tag({bytes, bytes + jpeg.size()}, orientation);
    return QByteArray(reinterpret_cast<const char*>(tagged.data()), qsizetype(tagged.size()));
}

} // namespace duskline
