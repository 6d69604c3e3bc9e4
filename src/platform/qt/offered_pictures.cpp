#include "offered_pictures.h"

#include <algorithm>

#include <QImageReader>

#include "copied_files.h"
#include "failure.h"
#include "picture_decode.h"
#include "picture_mime_data.h"

namespace duskline::platform {
namespace {

bool readable_format(const QString& mime_type) {
    return QImageReader::supportedMimeTypes().contains(mime_type.toLatin1());
}

// Whether the contents are a picture itself (not addresses).
bool offers_picture(const QMimeData& contents) {
    if (contents.hasImage())
        return true;
    const QStringList formats = contents.formats();
    return std::any_of(formats.begin(), formats.end(), readable_format);
}

} // namespace

bool offers_picture_or_addresses(const QMimeData& contents) {
    return offers_picture(contents) || offers_addresses(contents);
}

Picture read_offered_picture(const QMimeData& contents, FileOrigin origin) {
    if (const auto* own = dynamic_cast<const PictureMimeData*>(&contents))
        return own->picture();
    // Files only when there is no picture: a picture always wins.
    if (!offers_picture(contents) && offers_addresses(contents))
        return read_copied_picture(copied_addresses(contents), origin);
    // Encoded formats first, in the order offered: their size is known before
    // decoding. Then the image Qt itself gives (in-process, or converted).
    // A format whose data does not decode may be followed by one that does;
    // a picture too large is too large in every format.
    for (const QString& format : contents.formats()) {
        if (!readable_format(format))
            continue;
        try {
            return decode_picture(contents.data(format));
        } catch (const PictureTooLarge&) {
            throw;
        } catch (const Failure&) {
        }
    }
    if (contents.hasImage()) {
        const QImage image = qvariant_cast<QImage>(contents.imageData());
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

std::function<Picture()> offered_picture_reader(const QMimeData& contents, FileOrigin origin) {
    if (!offers_picture(contents) && offers_addresses(contents))
        return [addresses = copied_addresses(contents), origin] {
            return read_copied_picture(addresses, origin);
        };
    return [picture = read_offered_picture(contents, origin)] { return picture; };
}

std::unique_ptr<QMimeData> copy_of_offered_picture(const QMimeData& contents) {
    auto copy = std::make_unique<QMimeData>();
    bool encoded = false;
    for (const QString& format : contents.formats()) {
        const bool picture = readable_format(format);
        if (picture || format == QLatin1String("text/uri-list") ||
            format == QLatin1String("x-special/gnome-copied-files")) {
            copy->setData(format, contents.data(format));
            encoded = encoded || picture;
        }
    }
    // A picture dragged within the process may come as an image only.
    if (!encoded && contents.hasImage())
        copy->setImageData(contents.imageData());
    return copy;
}

} // namespace duskline::platform
