#include "picture_button.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "events.h"
#include "native.h"
#include "pixel_layout.h"
#include "screen_scale.h"

namespace duskline::platform {

namespace {

constexpr int cell_count = 4;
constexpr int up_cell = 0;
constexpr int pressed_cell = 2;
constexpr int frame_width = 2; // the classic raised bevel

// One cell of the picture as top-down 32-bit pixels, with every pixel of the
// colour of the cell's bottom-left pixel replaced by the button's face.
struct Face {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Face cell_on_face(const Picture& cells, int cell, COLORREF face) {
    Face result;
    result.width = cells.width() / cell_count;
    result.height = cells.height();
    if (result.width <= 0 || result.height <= 0)
        return result;
    const uint32_t transparent = cells.pixel(cell * result.width, result.height - 1);
    const uint32_t face_pixel = GetRValue(face) | GetGValue(face) << 8 | GetBValue(face) << 16;
    result.pixels.reserve(size_t(result.width) * size_t(result.height));
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const uint32_t p = cells.pixel(cell * result.width + x, y);
            result.pixels.push_back(rgb32_from_picture_pixel(p == transparent ? face_pixel : p));
        }
    return result;
}

// The button's up and pressed cells as drawn for one screen scale.
struct Faces {
    double scale;
    Face up, pressed;
};

class PictureButtonNative : public Control::Native {
  public:
    PictureButtonNative(PictureButton& button, std::vector<ScaledCells> cells) : button(button) {
        std::ranges::stable_sort(cells, {}, &ScaledCells::scale);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        for (const ScaledCells& c : cells)
            faces.push_back({c.scale, cell_on_face(c.cells, up_cell, face),
                             cell_on_face(c.cells, pressed_cell, face)});
    }

    // Drawn for this scale or larger, or the largest there is; a hundredth
    // spares a scale of 1.4999 its larger one.
    const Faces* faces_for(double scale) const {
        if (faces.empty())
            return nullptr;
        for (const Faces& f : faces)
            if (f.scale >= scale - 0.01)
                return &f;
        return &faces.back();
    }

    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        result = 0;
        switch (message) {
        case WM_PAINT:
            paint();
            return true;
        case WM_GETDLGCODE: // Enter and Space are the button's own keys
            result = DLGC_BUTTON;
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return true;
        case WM_KEYDOWN:
            // Space presses it until released, Enter and Return click at once.
            if (wparam == VK_SPACE && (lparam & (1 << 30)) == 0)
                set_pressed(true);
            else if (wparam == VK_RETURN && (lparam & (1 << 30)) == 0)
                dispatch(button.on_click);
            return true;
        case WM_KEYUP:
            if (wparam == VK_SPACE && pressed && !held) {
                set_pressed(false);
                dispatch(button.on_click);
            }
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(hwnd);
            held = true;
            set_pressed(true);
            return true;
        case WM_MOUSEMOVE:
            if (held)
                set_pressed(inside(lparam));
            return true;
        case WM_LBUTTONUP:
            if (!held)
                return true;
            held = false;
            ReleaseCapture();
            set_pressed(false);
            if (inside(lparam))
                dispatch(button.on_click);
            return true;
        case WM_CAPTURECHANGED:
            held = false;
            set_pressed(false);
            return true;
        default:
            return false;
        }
    }

    bool inside(LPARAM lparam) const {
        RECT area;
        GetClientRect(hwnd, &area);
        const POINT p{short(LOWORD(lparam)), short(HIWORD(lparam))};
        return PtInRect(&area, p) != FALSE;
    }

    void set_pressed(bool now) {
        if (now == pressed)
            return;
        pressed = now;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }

    void paint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT area;
        GetClientRect(hwnd, &area);
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
        // The bevel and the focus frame keep lines of one screen pixel at
        // any scale, as Windows' own buttons do; the picture and their
        // places scale.
        DrawEdge(dc, &area, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const win32::ScreenScale scale = win32::scale_of(hwnd);
        const double factor = scale.dpi / double(USER_DEFAULT_SCREEN_DPI);
        // Centred across the inner face (the integer half of what is left
        // over, as the classic button places it, for the picture drawn
        // unscaled), against its top; on a scaled screen from the screen
        // pixel where that place begins.
        const Faces* drawn = faces_for(factor);
        const Face* shown = drawn == nullptr ? nullptr : pressed ? &drawn->pressed : &drawn->up;
        if (shown != nullptr && !shown->pixels.empty()) {
            const Face& face = *shown;
            const int inner_width = scale.logical(area.right) - 2 * frame_width;
            int left = frame_width + (inner_width - faces.front().up.width) / 2;
            int top = frame_width;
            if (pressed) {
                ++left;
                ++top;
            }
            left = int(std::floor(left * factor));
            top = int(std::floor(top * factor));
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = face.width;
            info.bmiHeader.biHeight = -face.height; // top-down
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, left, top, DWORD(face.width), DWORD(face.height), 0, 0, 0,
                              UINT(face.height), face.pixels.data(), &info, DIB_RGB_COLORS);
        }
        if (GetFocus() == hwnd) {
            const int inset = scale.device(frame_width + 1);
            const RECT inside{area.left + inset, area.top + inset, area.right - inset,
                              area.bottom - inset};
            win32::draw_focus_frame(dc, inside);
        }
        EndPaint(hwnd, &paint);
    }

    PictureButton& button;
    std::vector<Faces> faces; // by ascending scale
    bool held = false;
    bool pressed = false;
};

} // namespace

PictureButton::PictureButton(Control& parent, Rect bounds, const Picture& cells)
    : PictureButton(parent, bounds, std::vector<ScaledCells>{{1.0, cells}}) {}

PictureButton::PictureButton(Control& parent, Rect bounds, std::vector<ScaledCells> cells) {
    auto native = std::make_unique<PictureButtonNative>(*this, std::move(cells));
    win32::create_window(*native, win32::plain_class, nullptr, WS_VISIBLE | WS_TABSTOP, 0,
                         win32::hwnd(parent), bounds);
    attach(std::move(native));
}

} // namespace duskline::platform
