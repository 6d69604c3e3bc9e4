// A JPEG that carries a camera's orientation tag, as cameras and phones write
// them: Qt's JPEG of the image with an EXIF segment holding the one tag
// (Orientation, 1 to 8) after the JFIF header.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace duskline {

inline QByteArray jpeg_with_orientation(const QImage& image, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95))
        return {};
    // APP1: "Exif\0\0", then a big-endian TIFF header and one directory of
    // one entry: tag 0x0112, type SHORT, count 1, the value, no next directory.
    const char exif[] = "\xFF\xE1\x00\x22"
                        "Exif\x00\x00"
                        "MM\x00\x2A\x00\x00\x00\x08"
                        "\x00\x01"
                        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                        "\x00\x00\x00\x00";
    QByteArray segment(exif, sizeof exif - 1);
    segment[4 + 6 + 8 + 2 + 9] = char(orientation);
    // After SOI and, when Qt wrote one, the JFIF APP0 segment.
    qsizetype at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at += 2 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    jpeg.insert(at, segment);
    return jpeg;
}

} // namespace duskline
