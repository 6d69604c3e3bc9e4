// Helpers of the clipboard tests: encoding an image, and the message that
// reading the clipboard fails with.
#pragma once

#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "clipboard.h"
#include "failure.h"
#include "picture_decode.h"

namespace duskline::platform {

inline QByteArray encoded_as(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The message of the Failure that reading the clipboard throws, or "no failure".
inline std::string failure_of_reading() {
    try {
        read_clipboard_picture();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "no failure";
}

} // namespace duskline::platform
