#include "clipboard.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include "copied_files.h"
#include "failure.h"
#include "picture_decode.h"
#include "picture_mime_data.h"
#include "x11_png_sender.h"

namespace duskline::platform {
namespace {

const char* const unwritable_message = "error: the picture could not be put on the clipboard";

bool readable_format(const QString& mime_type) {
    return QImageReader::supportedMimeTypes().contains(mime_type.toLatin1());
}

const QMimeData* clipboard_contents() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

// Whether the clipboard's contents are a picture itself (not addresses).
bool offers_picture(const QMimeData& contents) {
    if (contents.hasImage())
        return true;
    const QStringList formats = contents.formats();
    return std::any_of(formats.begin(), formats.end(), readable_format);
}

// The clipboard's picture, as read_clipboard_picture() says; throws
// PictureOutOfMemory (picture_decode.h) when memory runs out.
Picture read_picture() {
    const QMimeData* contents = clipboard_contents();
    if (contents == nullptr)
        throw Failure(unreadable_picture_message);
    if (const auto* own = dynamic_cast<const PictureMimeData*>(contents))
        return own->picture();
    // Copied files only when there is no picture: a picture always wins.
    if (!offers_picture(*contents) && offers_addresses(*contents))
        return read_copied_picture(copied_addresses(*contents));
    // Encoded formats first, in the order offered: their size is known before
    // decoding. Then the image Qt itself gives (in-process, or converted).
    // A format whose data does not decode may be followed by one that does;
    // a picture too large is too large in every format.
    for (const QString& format : contents->formats()) {
        if (!readable_format(format))
            continue;
        try {
            return decode_picture(contents->data(format));
        } catch (const PictureTooLarge&) {
            throw;
        } catch (const Failure&) {
        }
    }
    if (contents->hasImage()) {
        const QImage image = qvariant_cast<QImage>(contents->imageData());
        if (!image.isNull()) {
            check_picture_size(image.width(), image.height());
            try {
                return picture_from_image(image);
            } catch (const std::bad_alloc&) {
                throw PictureOutOfMemory(image.width(), image.height());
            }
        }
    }
    throw Failure(unreadable_picture_message);
}

} // namespace

bool clipboard_has_picture() {
    const QMimeData* contents = clipboard_contents();
    return contents != nullptr && (offers_picture(*contents) || offers_addresses(*contents));
}

Picture read_clipboard_picture() {
    return read_picture();
}

void write_clipboard_picture(const Picture& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || picture.empty())
        throw Failure(unwritable_message);
    answer_png_requests_without_waiting();
    clipboard->clear();
    clipboard->setMimeData(new PictureMimeData(picture));
    // Read back: the clipboard must now hold this very picture.
    const auto* held = dynamic_cast<const PictureMimeData*>(clipboard->mimeData());
    if (held == nullptr || held->picture().width() != picture.width() ||
        held->picture().height() != picture.height() || !held->hasImage())
        throw Failure(unwritable_message);
}

} // namespace duskline::platform
