/*
 * Reads and writes the system clipboard for pictures and text. clipboard_contents prefers a
 * picture this program itself offers on Wayland and otherwise asks Qt's clipboard; both reading
 * functions start from it. Writing a picture first tries the Wayland offer and, only if that is
 * not taken, puts the picture on Qt's clipboard and reads it back to confirm it is there.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "failure.h"
#include "offered_pictures.h"
#include "picture_mime_data.h"
#include "wayland_clipboard_source.h"
#include "x11_picture_sender.h"

namespace duskline::platform {
namespace {

const char* const unwritable_message = "error: the picture could not be put on the clipboard";
const char* const unwritable_text_message = "error: the text could not be put on the clipboard";

const QMimeData* clipboard_contents() {
    if (const PictureMimeData* own = picture_on_wayland_clipboard())
        return own;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

} // namespace

// True also when the clipboard offers only file addresses, which may still name no picture.
bool clipboard_has_picture() {
    const QMimeData* contents = clipboard_contents();
    return contents != nullptr && offers_picture_or_addresses(*contents);
}

Picture read_clipboard_picture() {
    return clipboard_picture_reader()();
}

// The contents are looked up now; read_clipboard_picture calls the returned reader at once.
std::function<Picture()> clipboard_picture_reader() {
    const QMimeData* contents = clipboard_contents();
    if (contents == nullptr)
        throw Failure(unreadable_picture_message);
    return offered_picture_reader(*contents, FileOrigin::copied);
}

void write_clipboard_picture(const Picture& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || picture.empty())
        throw Failure(unwritable_message);
    // When the Wayland offer is taken, Qt's clipboard is left untouched.
    if (offer_on_wayland_clipboard(std::make_unique<PictureMimeData>(picture)))
        return;
    answer_picture_requests_without_waiting();
    clipboard->clear();
    // Qt's clipboard takes ownership of the mime data.
    clipboard->setMimeData(new PictureMimeData(picture));
    // Read back: the clipboard must now hold this very picture.
    const auto* held = dynamic_cast<const PictureMimeData*>(clipboard->mimeData());
    // Data put there by another program fails the cast, so the same size and an offered PNG
    // confirm the write took.
    if (held == nullptr || held->picture().width() != picture.width() ||
        held->picture().height() != picture.height() ||
        !held->hasFormat(QStringLiteral("image/png")))
        throw Failure(unwritable_message);
}

void write_clipboard_text(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw Failure(unwritable_text_message);
    const QString wanted = QString::fromStdString(text);
    clipboard->setText(wanted);
    // A clipboard that did not take the text reads back something else, which counts as a failure.
    if (clipboard->text() != wanted)
        throw Failure(unwritable_text_message);
}

} // namespace duskline::platform
