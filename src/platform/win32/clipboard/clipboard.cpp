// The clipboard over Windows' own formats. Paste takes our own copy back as
// it is; otherwise "PNG" (our decoder), then CF_DIBV5 and CF_DIB (our bitmap
// reader; the one the owner put first), then "JFIF" (libjpeg-turbo): the
// first that decodes. Without any of them, the paths of files copied in
// Explorer (CF_HDROP) give their first readable picture. Copy offers "PNG"
// and CF_DIB by delayed rendering (clipboard_offer.h).
#include "clipboard.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "clipboard_access.h"
#include "clipboard_offer.h"
#include "dib_decode.h"
#include "dropped_files.h"
#include "encoded_picture.h"
#include "failure.h"
#include "picture_limits.h"

namespace duskline::platform {
namespace {

using win32::OpenClipboardScope;

// A clipboard format's bytes, locked for as long as this lives.
class LockedData {
  public:
    explicit LockedData(UINT format) : handle_(GetClipboardData(format)) {
        if (handle_ != nullptr) {
            data_ = static_cast<const uint8_t*>(GlobalLock(handle_));
            size_ = data_ != nullptr ? GlobalSize(handle_) : 0;
        }
    }
    ~LockedData() {
        if (data_ != nullptr)
            GlobalUnlock(handle_);
    }
    LockedData(const LockedData&) = delete;
    LockedData& operator=(const LockedData&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    HANDLE handle_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The picture formats, in the order paste tries them.
struct PictureFormat {
    UINT id;
    bool bitmap; // CF_DIB or CF_DIBV5: no file header
};

std::array<PictureFormat, 4> picture_formats() {
    return {{{win32::png_clipboard_format(), false},
             {UINT(CF_DIBV5), true},
             {UINT(CF_DIB), true},
             {win32::jfif_clipboard_format(), false}}};
}

// The picture formats in the order a paste reads them, with the clipboard
// open: of CF_DIBV5 and CF_DIB, the one its owner put first. Windows lists
// the formats it makes from others after those put, and makes CF_DIBV5 from
// a CF_DIB (or the other way round) only when asked, through a bitmap of the
// whole picture: under Wine seconds for a photograph, where the bitmap put
// needs only its rows copied.
std::array<PictureFormat, 4> reading_order() {
    std::array<PictureFormat, 4> formats = picture_formats();
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        if (format == CF_DIB)
            std::swap(formats[1], formats[2]);
        if (format == CF_DIB || format == CF_DIBV5)
            break;
    }
    return formats;
}

bool offers_picture() {
    for (const PictureFormat& format : picture_formats())
        if (IsClipboardFormatAvailable(format.id))
            return true;
    return false;
}

std::optional<Picture> decoded(const PictureFormat& format, const LockedData& data) {
    if (format.bitmap)
        return decode_dib(data.data(), data.size());
    return win32::decode_encoded_picture(data.data(), data.size(), OrientationTag::ignored);
}

Picture read_picture() {
    if (std::optional<Picture> own = win32::own_clipboard_picture())
        return std::move(*own);
    const OpenClipboardScope clipboard;
    if (!clipboard.open())
        throw Failure(unreadable_picture_message);
    // Copied files only when there is no picture: a picture always wins.
    if (!offers_picture() && IsClipboardFormatAvailable(CF_HDROP)) {
        const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
        if (drop == nullptr)
            throw Failure(unreadable_picture_message);
        return win32::read_dropped_picture(win32::dropped_paths(drop));
    }
    // A format that does not decode may be followed by one that does; a
    // picture too large is too large in every format.
    for (const PictureFormat& format : reading_order()) {
        if (!IsClipboardFormatAvailable(format.id))
            continue;
        const LockedData data(format.id);
        if (data.data() == nullptr)
            continue;
        try {
            if (std::optional<Picture> picture = decoded(format, data))
                return std::move(*picture);
        } catch (const PictureTooLarge&) {
            throw;
        } catch (const Failure&) {
        }
    }
    throw Failure(unreadable_picture_message);
}

} // namespace

bool clipboard_has_picture() {
    return offers_picture() || IsClipboardFormatAvailable(CF_HDROP);
}

Picture read_clipboard_picture() {
    return read_picture();
}

void write_clipboard_picture(const Picture& picture) {
    win32::offer_on_clipboard(picture);
}

void write_clipboard_text(const std::string& text) {
    const auto fail = [] { throw Failure("error: the text could not be put on the clipboard"); };
    // CF_UNICODETEXT: UTF-16 with its terminating zero, in movable memory
    // that the clipboard owns once it is set.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0 && !text.empty())
        fail();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (size_t(units) + 1) * sizeof(wchar_t));
    if (memory == nullptr)
        fail();
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    if (target == nullptr) {
        GlobalFree(memory);
        fail();
    }
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), target, units);
    target[units] = L'\0';
    GlobalUnlock(memory);
    const OpenClipboardScope clipboard;
    if (!clipboard.open() || !EmptyClipboard() ||
        SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        GlobalFree(memory);
        fail();
    }
}

} // namespace duskline::platform
