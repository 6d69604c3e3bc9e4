// The clipboard over Windows' own formats, the simple way for now: paste
// takes the registered format "PNG" (our decoder) and then CF_DIB (24 and
// 32 bits, BI_RGB or byte-aligned BI_BITFIELDS, bottom-up or top-down); copy
// puts CF_DIB (24 bits) and "PNG" on the clipboard at once.
#include "clipboard.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "native.h"
#include "picture_limits.h"
#include "png_decode.h"
#include "png_encode.h"

namespace duskline::platform {
namespace {

// One wording for every step of copy that fails: an empty picture, encoding, opening or emptying
// the clipboard, or setting a format.
const char* const unwritable_message = "error: the picture could not be put on the clipboard";

// Registered on first use only. Every program that registers "PNG" gets the same number, which is
// how they share the format.
UINT png_format() {
    static const UINT format = RegisterClipboardFormatW(L"PNG");
    return format;
}

// The clipboard, open for as long as this lives.
class OpenClipboardScope {
  public:
    // Up to 10 attempts with a 20 ms sleep after each failure, so a busy clipboard costs about 200
    // ms before open() reports false.
    OpenClipboardScope() {
        // Another program may hold it for a moment.
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = OpenClipboard(nullptr) != FALSE;
            if (!open_)
                Sleep(20);
        }
    }
    ~OpenClipboardScope() {
        if (open_)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

// A clipboard format's bytes, locked for as long as this lives.
class LockedData {
  public:
    // The handle stays the clipboard's: it is only locked and unlocked here, never freed. It is
    // valid only while the clipboard is open.
    explicit LockedData(UINT format) : handle_(GetClipboardData(format)) {
        if (handle_ != nullptr) {
            data_ = static_cast<const uint8_t*>(GlobalLock(handle_));
            // A failed lock leaves data() null and size() 0, which the reader treats as a format
            // to skip.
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

std::optional<Picture> picture_from_png(const uint8_t* data, size_t size) {
    // The stated width and height go through check_picture_size before decode_png allocates
    // anything.
    const std::optional<PngSize> stated = png_size(data, size);
    if (!stated)
        return std::nullopt;
    check_picture_size(stated->width, stated->height);
    Picture picture;
    // Running out of memory while decoding becomes ClipboardPictureOutOfMemory, carrying the
    // stated size.
    try {
        switch (decode_png(data, size, picture)) {
        case PngDecoding::decoded:
            return picture;
        case PngDecoding::not_taken:
            return std::nullopt;
        case PngDecoding::unreadable:
            throw Failure(unreadable_picture_message);
        }
    } catch (const std::bad_alloc&) {
        throw ClipboardPictureOutOfMemory(stated->width, stated->height);
    }
    // Reached only if decode_png returns a value that none of the cases names.
    return std::nullopt;
}

// The shift of an 8-bit channel mask (0xFF << shift); -1 for any other mask.
int channel_shift(uint32_t mask) {
    // Shifts 0, 8, 16 and 24 are tried. 0x0000FF00 gives 8, while 0x00FF00FF or a 5-bit mask gives
    // -1.
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xFFu << shift)
            return shift;
    return -1;
}

std::optional<Picture> picture_from_dib(const uint8_t* data, size_t size) {
    BITMAPINFOHEADER header;
    if (size < sizeof header)
        return std::nullopt;
    std::memcpy(&header, data, sizeof header);
    // biSize is the header's own length. If it is shorter than BITMAPINFOHEADER or longer than the
    // data, the bytes are not taken.
    if (header.biSize < sizeof header || header.biSize > size || header.biPlanes != 1 ||
        (header.biBitCount != 24 && header.biBitCount != 32))
        return std::nullopt;
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    size_t pixels_at = header.biSize;
    if (header.biCompression == BI_BITFIELDS && header.biBitCount == 32) {
        // Three masks follow a plain info header; later headers hold them.
        const size_t masks_at = header.biSize == sizeof header ? header.biSize : 40;
        uint32_t masks[3];
        if (masks_at + sizeof masks > size)
            return std::nullopt;
        std::memcpy(masks, data + masks_at, sizeof masks);
        red_shift = channel_shift(masks[0]);
        green_shift = channel_shift(masks[1]);
        blue_shift = channel_shift(masks[2]);
        if (red_shift < 0 || green_shift < 0 || blue_shift < 0)
            return std::nullopt;
        if (header.biSize == sizeof header)
            pixels_at += sizeof masks;
    } else if (header.biCompression != BI_RGB) {
        return std::nullopt;
    }
    // A stated colour table lies before the pixels, four bytes per entry.
    pixels_at += size_t(header.biClrUsed) * 4;
    const int64_t width = header.biWidth;
    const bool top_down = header.biHeight < 0;
    const int64_t height = top_down ? -int64_t(header.biHeight) : header.biHeight;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    check_picture_size(width, height);
    const size_t bytes_per_pixel = header.biBitCount / 8;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 15 bytes and a stride of 16.
    const size_t stride = (size_t(width) * bytes_per_pixel + 3) / 4 * 4;
    // Dividing the bytes left by the stride cannot overflow, as stride times height could. Fewer
    // whole rows than the height means the data is cut short.
    if (pixels_at > size || (size - pixels_at) / stride < size_t(height))
        throw Failure(unreadable_picture_message);
    try {
        Picture picture = Picture::uninitialised(int32_t(width), int32_t(height));
        for (int64_t y = 0; y < height; ++y) {
            // Bottom-up data stores the top row last, so picture row y is read from stored row
            // height - 1 - y.
            const uint8_t* row = data + pixels_at + stride * size_t(top_down ? y : height - 1 - y);
            uint32_t* target = picture.mutable_row(int32_t(y));
            for (int64_t x = 0; x < width; ++x) {
                const uint8_t* p = row + size_t(x) * bytes_per_pixel;
                uint32_t value;
                if (bytes_per_pixel == 3) {
                    // 24-bit pixels are stored blue, green, red. Read this way they give
                    // 0x00RRGGBB, matching the default shifts of 16, 8 and 0.
                    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                } else {
                    std::memcpy(&value, p, 4);
                }
                // As 0x00RRGGBB first, then the picture's own layout.
                const uint32_t r = (value >> red_shift) & 0xFF, g = (value >> green_shift) & 0xFF,
                               b = (value >> blue_shift) & 0xFF;
                // The picture keeps red in the low byte: 0x00112233 read as 0x00RRGGBB becomes
                // 0x00332211.
                target[x] = r | g << 8 | b << 16;
            }
        }
        return picture;
    } catch (const std::bad_alloc&) {
        throw ClipboardPictureOutOfMemory(width, height);
    }
}

// SetClipboardData takes movable global memory, so the bytes are copied into a block of exactly
// their size.
HGLOBAL global_copy(const std::vector<uint8_t>& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr)
        throw std::bad_alloc();
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

std::vector<uint8_t> dib_of(const Picture& picture) {
    const size_t stride = (size_t(picture.width()) * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width();
    header.biHeight = picture.height(); // bottom-up, as most readers expect
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(stride * size_t(picture.height()));
    // Zero-filled, so the padding at each row's end is 0.
    std::vector<uint8_t> dib(sizeof header + stride * size_t(picture.height()), 0);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* source = picture.row(y);
        // A positive biHeight means bottom-up, so picture row y is stored at row height - 1 - y.
        uint8_t* row = dib.data() + sizeof header + stride * size_t(picture.height() - 1 - y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            // This undoes the reading: pixel 0x00332211 is written as the bytes 0x33, 0x22, 0x11.
            row[3 * x] = uint8_t(source[x] >> 16);    // blue
            row[3 * x + 1] = uint8_t(source[x] >> 8); // green
            row[3 * x + 2] = uint8_t(source[x]);      // red
        }
    }
    return dib;
}

} // namespace

bool clipboard_has_picture() {
    // Only asks whether a format is offered, without opening or decoding, so a true result may
    // still be followed by a read that fails.
    return IsClipboardFormatAvailable(png_format()) || IsClipboardFormatAvailable(CF_DIB);
}

Picture read_clipboard_picture() {
    // Held open for the whole loop, so each locked format's data stays valid while it is decoded.
    const OpenClipboardScope clipboard;
    if (!clipboard.open())
        throw Failure(unreadable_picture_message);
    // "PNG" first: the picture as its program holds it, in our decoder. A
    // format that does not decode may be followed by one that does; a picture
    // too large is too large in every format.
    for (const UINT format : {png_format(), UINT(CF_DIB)}) {
        if (!IsClipboardFormatAvailable(format))
            continue;
        const LockedData data(format);
        if (data.data() == nullptr)
            continue;
        std::optional<Picture> picture;
        try {
            picture = format == CF_DIB ? picture_from_dib(data.data(), data.size())
                                       : picture_from_png(data.data(), data.size());
        } catch (const ClipboardPictureOutOfMemory&) {
            throw;
        } catch (const Failure& failure) {
            // Failures are told apart by their message text. Only the exact unreadable-picture
            // message lets the loop try the next format.
            if (std::string(failure.what()) != unreadable_picture_message)
                throw;
        }
        if (picture)
            return std::move(*picture);
    }
    throw Failure(unreadable_picture_message);
}

void write_clipboard_picture(const Picture& picture) {
    if (picture.empty())
        throw Failure(unwritable_message);
    std::vector<uint8_t> png;
    // The callback hands encode_png a buffer of the size it asks for. The vector is then cut to
    // the bytes actually used.
    const std::optional<size_t> png_size = encode_png(picture, [&](size_t bound) {
        png.resize(bound);
        return png.data();
    });
    if (!png_size)
        throw Failure(unwritable_message);
    png.resize(*png_size);
    const std::vector<uint8_t> dib = dib_of(picture);

    // Encoded first: the clipboard is never held open while encoding.
    const OpenClipboardScope clipboard;
    // Emptying first removes every format put before, so the clipboard ends up holding only these
    // two.
    if (!clipboard.open() || !EmptyClipboard())
        throw Failure(unwritable_message);
    const std::pair<UINT, const std::vector<uint8_t>*> offered[] = {{png_format(), &png},
                                                                    {UINT(CF_DIB), &dib}};
    for (const auto& [format, bytes] : offered) {
        HGLOBAL memory = global_copy(*bytes);
        // Once SetClipboardData succeeds, the memory belongs to the system, so only a refused
        // block is freed here. If CF_DIB is refused, the PNG already set stays on the clipboard.
        if (SetClipboardData(format, memory) == nullptr) {
            GlobalFree(memory);
            throw Failure(unwritable_message);
        }
    }
}

} // namespace duskline::platform
