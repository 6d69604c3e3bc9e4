#include "copied_files.h"

#include <optional>
#include <string>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "failure.h"
#include "picture_decode.h"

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

std::string quoted(const QString& text) {
    return "(" + text.toStdString() + ")";
}

// Why the address gives no picture; nothing when it gives one.
struct Attempt {
    std::optional<Picture> picture;
    std::string problem;
};

Attempt picture_at(const QUrl& address) {
    if (!is_local(address))
        return {std::nullopt, "error: the copied address is not a file on this computer " +
                                  quoted(address.toDisplayString(QUrl::RemovePassword)) +
                                  "; pictures elsewhere are not fetched"};
    const QString path = address.toLocalFile();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {std::nullopt, "error: the copied file could not be opened " + quoted(path)};
    // Told by its first bytes, before the whole file is read.
    if (QImageReader(&file).format().isEmpty())
        return {std::nullopt, "error: the copied file is not a picture " + quoted(path)};
    file.seek(0);
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        throw Failure("error: not enough memory to read the copied file " + quoted(path));
    }
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, "error: the copied file could not be read " + quoted(path)};
    try {
        return {decode_picture(bytes, OrientationTag::applied), {}};
    } catch (const PictureTooLarge&) {
        throw;
    } catch (const Failure&) {
        return {std::nullopt,
                "error: the picture in the copied file could not be read " + quoted(path)};
    }
}

} // namespace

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

Picture read_copied_picture(const QList<QUrl>& addresses) {
    if (addresses.isEmpty())
        throw Failure("error: the copied addresses name no file");
    std::string first_problem;
    for (const QUrl& address : addresses) {
        Attempt attempt = picture_at(address);
        if (attempt.picture)
            return std::move(*attempt.picture);
        if (first_problem.empty())
            first_problem = attempt.problem;
    }
    if (addresses.size() == 2)
        first_problem += "; nor is the other copied address a readable picture on this computer";
    else if (addresses.size() > 2)
        first_problem += "; nor is any of the other " + std::to_string(addresses.size() - 1) +
                         " copied addresses a readable picture on this computer";
    throw Failure(first_problem);
}

} // namespace duskline::platform
