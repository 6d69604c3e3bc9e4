// Pictures from files copied in a file manager.
//
// A file manager's "Copy" puts the files' addresses on the clipboard, not
// their pixels: as a text/uri-list (one address a line, "#" lines are
// comments), and on GNOME also as x-special/gnome-copied-files ("copy" or
// "cut", then one address a line). Paste then takes the first address that
// is a file on this computer holding a picture that can be read, decoded as
// a picture on the clipboard is (the same size limits), turned by its
// camera's orientation tag as a viewer shows it. Addresses elsewhere
// (http, sftp, smb, a file on another host) are never fetched.
#pragma once

#include <QList>
#include <QMimeData>
#include <QUrl>

#include "copied_pictures.h"
#include "picture.h"

namespace duskline::platform {

// Whether the clipboard offers file addresses at all (they may still name no
// picture).
bool offers_addresses(const QMimeData& contents);

// The addresses offered, in their order (a text/uri-list first, if there is one).
QList<QUrl> copied_addresses(const QMimeData& contents);

// The picture of the first address that is a local file with a readable
// picture. Throws a Failure whose message names the first address, and why
// it is no picture, when none is; throws PictureTooLarge or
// PictureOutOfMemory (decode_picture) for the first picture found.
Picture read_copied_picture(const QList<QUrl>& addresses, FileOrigin origin = FileOrigin::copied);

// The picture in the file at path on this computer, or why there is none;
// throws as read_copied_picture() does for a picture too large or out of
// memory.
CopiedFileAttempt picture_in_file(const QString& path, FileOrigin origin);

} // namespace duskline::platform
