// The picture display (display_image.h). Its screen image is kept in a
// display-sized bitmap of its own, made once for each picture and size: a
// paint copies the part it needs from there, so painting never scales the
// picture. Changed picture rows mark the bitmap rows that show them stale;
// those are made again, and only those, before the next paint.
#include "display_image.h"

#include <algorithm>
#include <climits>
#include <ranges>
#include <utility>

#include <windowsx.h>

#include "display_sampling.h"
#include "events.h"
#include "jpeg_decode.h"
#include "native.h"
#include "pixel_layout.h"

namespace duskline::platform {

namespace {

class DisplayNative : public Control::Native {
  public:
    explicit DisplayNative(DisplayImage& owner) : owner(owner) {}

    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        if (message == WM_SIZE) {
            screen_stale_all();
            return false;
        }
        if (pointer_message(message, wparam, lparam, result))
            return true;
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        // Painting never throws: a picture that cannot be decoded, or memory
        // running out, leaves the area to what lies beneath.
        try {
            paint_area(dc, paint.rcPaint);
        } catch (...) {
            FillRect(dc, &paint.rcPaint, win32::parent_brush(hwnd));
        }
        EndPaint(hwnd, &paint);
        result = 0;
        return true;
    }

    int width() const {
        RECT area;
        GetClientRect(hwnd, &area);
        return area.right;
    }
    int height() const {
        RECT area;
        GetClientRect(hwnd, &area);
        return area.bottom;
    }

    void decode_pending_jpeg() {
        if (jpeg.empty())
            return;
        picture = decode_jpeg(jpeg.data(), jpeg.size());
        jpeg = std::vector<uint8_t>(); // its memory too
        jpeg_undecodable = false;
        screen_stale_all();
    }

    void screen_stale_all() {
        stale_top = 0;
        stale_bottom = INT_MAX;
    }

    // The first display row that shows picture row picture_row or a later one
    // (height() when none does).
    int first_display_row_from(int64_t picture_row) const {
        // Display rows show picture rows in ascending order, so the rows that
        // show an earlier picture row come first.
        const int h = height();
        const auto rows = std::views::iota(0, std::max(h, 0));
        return *std::ranges::partition_point(
            rows, [&](int y) { return nearest_source(y, picture.height(), h) < picture_row; });
    }

    void mark_rows_stale(int first, int count) {
        const int64_t begin = std::max(first, 0);
        const int64_t end = std::min(int64_t(first) + count, int64_t(picture.height()));
        if (begin >= end)
            return;
        mark_screen_rows_stale(first_display_row_from(begin), first_display_row_from(end));
    }

    // Screen rows top .. bottom - 1 are to be made again from the picture.
    void mark_screen_rows_stale(int top, int bottom) {
        if (top >= bottom)
            return;
        if (stale_top >= stale_bottom) {
            stale_top = top;
            stale_bottom = bottom;
        } else {
            stale_top = std::min(stale_top, top);
            stale_bottom = std::max(stale_bottom, bottom);
        }
    }

    // Makes the stale rows of the screen image again from the picture.
    void refresh_screen() {
        const int w = width(), h = height();
        const size_t size = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
        if (screen_width != w || screen.size() != size) {
            screen.assign(size, 0);
            screen_width = w;
            screen_stale_all();
        }
        if (mapped_width != picture.width() || column_map.size() != size_t(w)) {
            column_map.resize(size_t(w));
            for (int x = 0; x < w; ++x)
                column_map[size_t(x)] = nearest_source(x, picture.width(), w);
            mapped_width = picture.width();
        }
        const int bottom = std::min(stale_bottom, h);
        for (int y = std::max(stale_top, 0); y < bottom; ++y) {
            const uint32_t* source = picture.row(nearest_source(y, picture.height(), h));
            uint32_t* target = screen.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                target[x] = rgb32_from_picture_pixel(source[column_map[size_t(x)]]);
        }
        stale_top = stale_bottom = 0;
    }

    // The display's own coordinates (the interface's pixels) of a device row.
    int logical_row(int device_y) const {
        const int64_t scaled = int64_t(device_y) * USER_DEFAULT_SCREEN_DPI;
        const int64_t dpi = win32::scale_of(hwnd).dpi;
        return int(scaled >= 0 ? scaled / dpi : -((-scaled + dpi - 1) / dpi));
    }

    bool over_line(int device_y) const {
        return dragging || (owner.grabs_at && owner.grabs_at(logical_row(device_y)));
    }

    // A guide line dragged with the left button (or what Windows makes of a
    // finger or pen): the mouse is captured until the button comes up.
    bool pointer_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
        switch (message) {
        case WM_LBUTTONDOWN: {
            const int y = GET_Y_LPARAM(lparam);
            if (!over_line(y))
                return false;
            dragging = true;
            SetCapture(hwnd);
            const int row = logical_row(y);
            dispatch([&] { owner.on_grab(row); });
            result = 0;
            return true;
        }
        case WM_MOUSEMOVE:
            if (!dragging)
                return false;
            {
                const int row = logical_row(GET_Y_LPARAM(lparam));
                dispatch([&] { owner.on_drag(row); });
            }
            result = 0;
            return true;
        case WM_LBUTTONUP:
            if (!dragging)
                return false;
            ReleaseCapture(); // ends the drag (WM_CAPTURECHANGED)
            result = 0;
            return true;
        case WM_CAPTURECHANGED:
            if (dragging) {
                dragging = false;
                dispatch([&] { owner.on_release(); });
            }
            return false;
        case WM_SETCURSOR: {
            if (wait_cursor || LOWORD(lparam) != HTCLIENT)
                return false;
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            if (!over_line(at.y))
                return false;
            // The hourglass of a wait over the whole program still wins.
            if (SendMessageW(GetParent(hwnd), WM_SETCURSOR, wparam, lparam)) {
                result = TRUE;
                return true;
            }
            SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            result = TRUE;
            return true;
        }
        default:
            (void)wparam;
            return false;
        }
    }

    // Paints the painted area's rows from the preview's frame, which is on
    // the display's own pixels, through the screen image's rows: they are
    // made again from the picture once the preview goes.
    void paint_preview(HDC dc, BITMAPINFO& info, int w, int top, int bottom) {
        const size_t size = size_t(w) * size_t(preview.height);
        if (screen_width != w || screen.size() != size) {
            screen.assign(size, 0);
            screen_width = w;
            screen_stale_all();
        }
        for (int y = top; y < bottom; ++y) {
            const uint32_t* source = preview.row(y);
            uint32_t* target = screen.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                target[x] = rgb32_from_picture_pixel(source[x]);
        }
        mark_screen_rows_stale(top, bottom);
        SetDIBitsToDevice(dc, 0, top, DWORD(w), DWORD(bottom - top), 0, 0, 0, UINT(bottom - top),
                          screen.data() + size_t(top) * size_t(w), &info, DIB_RGB_COLORS);
    }

    void paint_area(HDC dc, const RECT& area) {
        if (!jpeg.empty() && !jpeg_undecodable) {
            try {
                decode_pending_jpeg();
            } catch (...) {
                jpeg_undecodable = true;
            }
        }
        const int w = width(), h = height();
        if (!jpeg.empty() || picture.empty() || w <= 0 || h <= 0) {
            FillRect(dc, &area, win32::parent_brush(hwnd));
            return;
        }
        const bool previewing = preview.width == w && preview.height == h;
        if (!previewing)
            refresh_screen();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Only the rows of the painted area, straight from the screen image.
        const int top = std::clamp(int(area.top), 0, h);
        const int bottom = std::clamp(int(area.bottom), 0, h);
        if (top >= bottom)
            return;
        info.bmiHeader.biHeight = -(bottom - top);
        if (previewing) {
            paint_preview(dc, info, w, top, bottom);
            return;
        }
        SetDIBitsToDevice(dc, 0, top, DWORD(w), DWORD(bottom - top), 0, 0, 0, UINT(bottom - top),
                          screen.data() + size_t(top) * size_t(w), &info, DIB_RGB_COLORS);
    }

    std::vector<uint8_t> jpeg;     // not yet decoded; empty once decoded
    bool jpeg_undecodable = false; // a paint found jpeg corrupt: it stops trying
    Picture picture;
    std::vector<uint32_t> screen; // the display's pixels, top-down 32-bit
    int screen_width = -1;
    int stale_top = 0, stale_bottom = INT_MAX; // screen rows to make again
    std::vector<int32_t> column_map;           // picture column of each display column
    int32_t mapped_width = -1;
    DisplayImage& owner;
    PreviewFrame preview; // shown instead while it is the display's size
    bool dragging = false;
};

DisplayNative& display(const DisplayImage& image) {
    return static_cast<DisplayNative&>(image.native());
}

} // namespace

DisplayImage::DisplayImage(Control& parent, Rect bounds) {
    auto native = std::make_unique<DisplayNative>(*this);
    win32::create_window(*native, win32::plain_class, nullptr, WS_VISIBLE, 0, win32::hwnd(parent),
                         bounds);
    attach(std::move(native));
}

void DisplayImage::set_jpeg(std::vector<uint8_t> jpeg) {
    DisplayNative& d = display(*this);
    d.jpeg = std::move(jpeg);
    d.jpeg_undecodable = false;
    d.picture = Picture();
    d.screen_stale_all();
}

const Picture& DisplayImage::picture() {
    DisplayNative& d = display(*this);
    d.decode_pending_jpeg();
    return d.picture;
}

void DisplayImage::assign(const Picture& picture) {
    DisplayNative& d = display(*this);
    d.jpeg = std::vector<uint8_t>(); // its memory too
    d.jpeg_undecodable = false;
    d.picture = picture;
    d.screen_stale_all();
}

void DisplayImage::assign_rows(const Picture& source, int first, int count) {
    DisplayNative& d = display(*this);
    if (d.jpeg.empty() && source.width() == d.picture.width() &&
        source.height() == d.picture.height()) {
        d.picture.copy_rows_from(source, first, count);
        d.mark_rows_stale(first, count);
    } else {
        assign(source);
    }
}

void DisplayImage::repaint() {
    RedrawWindow(win32::hwnd(*this), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void DisplayImage::repaint_rows(int first, int count) {
    DisplayNative& d = display(*this);
    if (!d.jpeg.empty()) { // rows of a picture not decoded yet: all of it
        repaint();
        return;
    }
    const int64_t begin = std::max(first, 0);
    const int64_t end = std::min(int64_t(first) + count, int64_t(d.picture.height()));
    if (begin >= end || d.width() <= 0)
        return;
    const int top = d.first_display_row_from(begin);
    const int bottom = d.first_display_row_from(end);
    if (top >= bottom)
        return;
    const RECT rows{0, top, d.width(), bottom};
    RedrawWindow(d.hwnd, &rows, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

Rect DisplayImage::device_size() const {
    const DisplayNative& d = display(*this);
    return {0, 0, d.width(), d.height()};
}

PreviewFrame DisplayImage::show_preview(PreviewFrame frame) {
    std::swap(display(*this).preview, frame);
    repaint();
    return frame;
}

PreviewFrame DisplayImage::hide_preview() {
    return show_preview(PreviewFrame());
}

const PreviewFrame& DisplayImage::preview() const {
    return display(*this).preview;
}

} // namespace duskline::platform
