#include "copied_files.h"

#include <filesystem>
#include <optional>
#include <utility>

#include <QFile>
#include <QImageReader>

#include "copied_pictures.h"
#include "picture_decode.h"
#include "picture_file_reading.h"

namespace duskline::platform {
namespace {

const QString uri_list_type = QStringLiteral("text/uri-list");
const QString gnome_files_type = QStringLiteral("x-special/gnome-copied-files");

QList<QUrl> addresses_in(const QByteArray& text, bool skip_first_line) {
    QList<QUrl> addresses;
    bool first = true;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed(); // also the \r of the \r\n that uri-lists use
        if (std::exchange(first, false) && skip_first_line)
            continue; // gnome's "copy" or "cut"
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl address = QUrl::fromEncoded(line);
        if (address.isValid())
            addresses.append(address);
    }
    return addresses;
}

// A file: address of this computer: no host, or localhost.
bool is_local(const QUrl& address) {
    return address.isLocalFile() &&
           (address.host().isEmpty() || address.host() == QLatin1String("localhost"));
}

CopiedFileAttempt picture_at(const QUrl& address, FileOrigin origin) {
    if (!is_local(address))
        return {std::nullopt,
                copied_file_message(CopiedFileProblem::elsewhere,
                                    address.toDisplayString(QUrl::RemovePassword).toStdString(),
                                    origin)};
    return picture_in_file(address.toLocalFile(), origin);
}

} // namespace

CopiedFileAttempt picture_in_file(const QString& path, FileOrigin origin) {
    const PictureFileDecoder decoder{
        // Told by its first bytes, before the whole file is read.
        [&](const std::filesystem::path&) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && !QImageReader(&file).format().isEmpty();
        },
        [](const uint8_t* data, size_t size) {
            // Decoded where it lies: the bytes are read only.
            return decode_picture(
                QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                OrientationTag::applied);
        }};
    // File names are bytes in the system's encoding, which QFile knows.
    return read_picture_in_file(QFile::encodeName(path).toStdString(), path.toStdString(), origin,
                                decoder);
}

bool offers_addresses(const QMimeData& contents) {
    return contents.hasFormat(uri_list_type) || contents.hasFormat(gnome_files_type);
}

QList<QUrl> copied_addresses(const QMimeData& contents) {
    if (contents.hasFormat(uri_list_type))
        return addresses_in(contents.data(uri_list_type), false);
    if (contents.hasFormat(gnome_files_type))
        return addresses_in(contents.data(gnome_files_type), true);
    return {};
}

Picture read_copied_picture(const QList<QUrl>& addresses, FileOrigin origin) {
    return first_copied_picture(
        size_t(addresses.size()),
        [&](size_t i) { return picture_at(addresses[qsizetype(i)], origin); }, origin);
}

} // namespace duskline::platform
