#include "clipboard_offer.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "clipboard_access.h"
#include "failure.h"
#include "png_encode.h"

namespace duskline::platform::win32 {
namespace {

const char* const unwritable_message = "error: the picture could not be put on the clipboard";
const wchar_t* const owner_class = L"DusklineClipboardOwner";

// Global memory, freed unless it is handed on.
class GlobalMemory {
  public:
    GlobalMemory() = default;
    static GlobalMemory allocate(size_t size) {
        GlobalMemory memory;
        memory.handle_ = GlobalAlloc(GMEM_MOVEABLE, size);
        if (memory.handle_ == nullptr)
            throw std::bad_alloc();
        return memory;
    }
    ~GlobalMemory() {
        if (handle_ != nullptr)
            GlobalFree(handle_);
    }
    GlobalMemory(GlobalMemory&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GlobalMemory& operator=(GlobalMemory&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    HGLOBAL get() const { return handle_; }
    HGLOBAL release() { return std::exchange(handle_, nullptr); }
    // Cut to size bytes (it may move); as it was when that fails.
    void shrink(size_t size) {
        if (HGLOBAL shrunk = GlobalReAlloc(handle_, size, GMEM_MOVEABLE))
            handle_ = shrunk;
    }

  private:
    HGLOBAL handle_ = nullptr;
};

// Locked for as long as this lives.
class Locked {
  public:
    explicit Locked(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {
        if (data_ == nullptr)
            throw std::bad_alloc();
    }
    ~Locked() { GlobalUnlock(memory_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    uint8_t* data() const { return static_cast<uint8_t*>(data_); }

  private:
    HGLOBAL memory_;
    void* data_;
};

GlobalMemory png_of(const Picture& picture) {
    GlobalMemory memory;
    std::optional<Locked> locked;
    const std::optional<size_t> size = encode_png(picture, [&](size_t bound) {
        // Pages past the file's bytes are never touched, so they cost nothing.
        memory = GlobalMemory::allocate(bound);
        locked.emplace(memory.get());
        return locked->data();
    });
    locked.reset();
    if (!size)
        throw std::bad_alloc();
    memory.shrink(*size);
    return memory;
}

// 24 bits a pixel, bottom-up, as most readers expect.
GlobalMemory dib_of(const Picture& picture) {
    const size_t stride = (size_t(picture.width()) * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width();
    header.biHeight = picture.height();
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(stride * size_t(picture.height()));
    GlobalMemory memory = GlobalMemory::allocate(sizeof header + header.biSizeImage);
    const Locked locked(memory.get());
    std::memcpy(locked.data(), &header, sizeof header);
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* source = picture.row(y);
        uint8_t* row = locked.data() + sizeof header + stride * size_t(picture.height() - 1 - y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            row[3 * x] = uint8_t(source[x] >> 16);    // blue
            row[3 * x + 1] = uint8_t(source[x] >> 8); // green
            row[3 * x + 2] = uint8_t(source[x]);      // red
        }
        std::memset(row + 3 * size_t(picture.width()), 0, stride - 3 * size_t(picture.width()));
    }
    return memory;
}

// The hidden window that owns our copies, and the picture it offers.
class ClipboardOwner {
  public:
    ~ClipboardOwner() { leave(); }

    HWND window() {
        if (window_ == nullptr)
            window_ = make_window();
        return window_;
    }
    bool owns_clipboard() const { return window_ != nullptr && GetClipboardOwner() == window_; }
    void offer(const Picture& picture) {
        picture_ = picture;
        rendered_ = {};
    }
    // Empty when none is offered.
    const Picture& picture() const { return picture_; }
    int encodings() const { return encodings_; }

    void leave() {
        if (window_ != nullptr) {
            DestroyWindow(window_); // which renders what is missing first
            window_ = nullptr;
        }
        picture_ = Picture();
    }

  private:
    static constexpr size_t format_count = 2;
    static UINT format(size_t index) { return index == 0 ? png_clipboard_format() : UINT(CF_DIB); }

    static HWND make_window();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // The format's data; empty when memory ran out or nothing is offered.
    GlobalMemory encoded(size_t index) {
        if (picture_.empty())
            return {};
        try {
            ++encodings_;
            return index == 0 ? png_of(picture_) : dib_of(picture_);
        } catch (const std::exception&) {
            return {};
        }
    }
    // A program asks for one format; the clipboard is open for it.
    void render(UINT requested) {
        for (size_t i = 0; i < format_count; ++i) {
            if (format(i) != requested || rendered_[i])
                continue;
            GlobalMemory memory = encoded(i);
            if (memory.get() != nullptr && SetClipboardData(requested, memory.get()) != nullptr) {
                memory.release();
                rendered_[i] = true;
            }
        }
    }
    // Our window goes: every format not asked for yet, encoded before the
    // clipboard is opened, then handed over if the copy is still ours.
    void render_all() {
        GlobalMemory memory[format_count];
        for (size_t i = 0; i < format_count; ++i)
            if (!rendered_[i])
                memory[i] = encoded(i);
        const OpenClipboardScope clipboard(window_);
        if (!clipboard.open() || GetClipboardOwner() != window_)
            return;
        for (size_t i = 0; i < format_count; ++i)
            if (memory[i].get() != nullptr &&
                SetClipboardData(format(i), memory[i].get()) != nullptr)
                memory[i].release();
    }

    HWND window_ = nullptr;
    Picture picture_;
    std::array<bool, format_count> rendered_ = {};
    int encodings_ = 0;
};

ClipboardOwner& owner() {
    // Goes at the program's end, after the windows: the copy is handed over then.
    static ClipboardOwner the_owner;
    return the_owner;
}

HWND ClipboardOwner::make_window() {
    static const bool registered = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = owner_class;
        return RegisterClassW(&window_class) != 0;
    }();
    if (!registered)
        return nullptr;
    // A message-only window: never shown, never counted among the program's windows.
    return CreateWindowExW(0, owner_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK ClipboardOwner::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    ClipboardOwner& self = owner();
    switch (message) {
    case WM_RENDERFORMAT:
        self.render(UINT(wparam));
        return 0;
    case WM_RENDERALLFORMATS:
        self.render_all();
        return 0;
    case WM_DESTROYCLIPBOARD:
        self.picture_ = Picture();
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace

void offer_on_clipboard(const Picture& picture) {
    ClipboardOwner& the_owner = owner();
    const HWND window = picture.empty() ? nullptr : the_owner.window();
    if (window == nullptr)
        throw Failure(unwritable_message);
    {
        const OpenClipboardScope clipboard(window);
        // Emptying tells the last owner, us too, to let its copy go.
        if (!clipboard.open() || !EmptyClipboard())
            throw Failure(unwritable_message);
        the_owner.offer(picture);
        SetClipboardData(png_clipboard_format(), nullptr);
        SetClipboardData(CF_DIB, nullptr);
    }
    if (!the_owner.owns_clipboard() || !IsClipboardFormatAvailable(png_clipboard_format()) ||
        !IsClipboardFormatAvailable(CF_DIB))
        throw Failure(unwritable_message);
}

std::optional<Picture> own_clipboard_picture() {
    const ClipboardOwner& the_owner = owner();
    if (!the_owner.owns_clipboard() || the_owner.picture().empty())
        return std::nullopt;
    return the_owner.picture();
}

void leave_clipboard() {
    owner().leave();
}

int clipboard_encodings() {
    return owner().encodings();
}

} // namespace duskline::platform::win32
