// The main window as Windows draws it: what only the Win32 front end decides
// (Qt's sliders and buttons draw these themselves).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "main_window_fixture.h"
#include "native.h"

using duskline::platform::win32::hwnd;
using duskline::test::Shot;
using duskline::test::shot_of;

namespace {

constexpr uint32_t window_grey = 0x606060;

// Where a thumb's outline begins and ends in each of its rows: the side it
// points to slopes, the other is straight. How far the outline's ends move
// from row to row on the left (first) and on the right (second).
std::pair<int, int> outline_slopes(const Shot& shot, const RECT& thumb) {
    int left_min = shot.width, left_max = 0, right_min = shot.width, right_max = 0;
    for (int y = thumb.top; y < thumb.bottom; ++y) {
        int first = -1, last = -1;
        for (int x = thumb.left; x < thumb.right; ++x)
            if (shot.at(x, y) != window_grey) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // Rows of the channel above and below the thumb, where the rectangle
        // Windows gives is a row off from what it drew, are narrow.
        if (first < 0 || 2 * (last - first + 1) < thumb.right - thumb.left)
            continue;
        left_min = std::min(left_min, first);
        left_max = std::max(left_max, first);
        right_min = std::min(right_min, last);
        right_max = std::max(right_max, last);
    }
    return {left_max - left_min, right_max - right_min};
}

// How wide the caption's ink is: from its first dark column to its last,
// inside the button's face (its edges left out).
int ink_width(const Shot& shot) {
    int first = -1, last = -1;
    for (int x = 4; x < shot.width - 4; ++x)
        for (int y = 4; y < shot.height - 4; ++y) {
            const uint32_t p = shot.at(x, y);
            if (((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// The ink width of text in font, drawn black on white as large as the button.
int ink_width_of_text(const std::wstring& text, HFONT font, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ was_bitmap = SelectObject(memory, bitmap);
    RECT area{0, 0, width, height};
    FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ was_font = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    DrawTextW(memory, text.c_str(), int(text.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    Shot shot{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    std::memcpy(shot.pixels.data(), bits, shot.pixels.size() * 4);
    SelectObject(memory, was_font);
    SelectObject(memory, was_bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ink_width(shot);
}

class Win32LookTest : public MainWindowTest {};

} // namespace

// Each side slider's thumb points across the gap to the picture.
TEST_F(Win32LookTest, SideSlidersPointTowardsThePicture) {
    Tpd_form_probe& w = window();
    struct Case {
        const char* name;
        const duskline::platform::Slider* slider;
        bool points_left;
    };
    for (const Case& c : {Case{"white line", &w.start_trackbar, false},
                          Case{"black line", &w.finish_trackbar, true}}) {
        SCOPED_TRACE(c.name);
        RECT thumb;
        SendMessageW(hwnd(*c.slider), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const auto [left, right] = outline_slopes(shot_of(*c.slider), thumb);
        if (c.points_left)
            EXPECT_GT(left, right + 2) << "the right side slopes " << right << " pixels";
        else
            EXPECT_GT(right, left + 2) << "the left side slopes " << left << " pixels";
    }
}

// The captions are bold as the layout asks, whatever font a visual style
// names for buttons: their ink is as wide as the bold font's, not the
// regular's (nor a smaller font's of the style). The tests' Wine prefix has
// no visual style; under one the buttons are drawn by themed_button.h.
TEST_F(Win32LookTest, ButtonCaptionsAreBold) {
    Tpd_form_probe& w = window();
    for (const duskline::platform::PushButton* button :
         {&w.paste_button, &w.copy_button, &w.restore_button}) {
        const std::wstring caption =
            duskline::platform::win32::wide(duskline::test::caption(*button));
        SCOPED_TRACE(duskline::test::caption(*button));
        const auto bold = reinterpret_cast<HFONT>(SendMessageW(hwnd(*button), WM_GETFONT, 0, 0));
        LOGFONTW regular_face{};
        ASSERT_NE(GetObjectW(bold, sizeof regular_face, &regular_face), 0);
        ASSERT_GE(regular_face.lfWeight, FW_BOLD);
        regular_face.lfWeight = FW_NORMAL;
        HFONT regular = CreateFontIndirectW(&regular_face);
        w.colour_trackbar.set_focus(); // no focus frame on the button
        const Shot shot = shot_of(*button);
        const int shown = ink_width(shot);
        const int bold_width = ink_width_of_text(caption, bold, shot.width, shot.height);
        const int regular_width = ink_width_of_text(caption, regular, shot.width, shot.height);
        DeleteObject(regular);
        EXPECT_LT(std::abs(shown - bold_width), std::abs(shown - regular_width))
            << shown << " pixels wide; bold " << bold_width << ", regular " << regular_width;
    }
}

namespace {

// The columns of the menu window's client area that hold ink within rows
// [top, bottom).
std::vector<bool> inked_columns(const Shot& shot, int top, int bottom) {
    std::vector<bool> inked(size_t(shot.width), false);
    for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t p = shot.at(x, y);
            inked[size_t(x)] =
                inked[size_t(x)] || ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x80;
        }
    return inked;
}

// The widest run of blank columns between ink in [from, to), and where it ends.
struct Gap {
    int width = 0, end = 0;
};
Gap widest_gap(const std::vector<bool>& inked, int from, int to) {
    Gap widest;
    int last_ink = -1;
    for (int x = from; x < to; ++x)
        if (inked[size_t(x)]) {
            if (last_ink >= 0 && x - last_ink - 1 > widest.width)
                widest = {x - last_ink - 1, x};
            last_ink = x;
        }
    return widest;
}

} // namespace

// The picture's menu: each command's keys stand in a column of their own,
// farther from the longest text than the two spaces inside
// "paste new  image" keep its words apart.
TEST_F(Win32LookTest, TheMenuKeysStandClearOfTheLongestCommand) {
    Tpd_form_probe& w = window();
    Shot menu_shot;
    RECT items[2] = {};
    // Runs in the menu's own loop, before the watch dismisses it.
    duskline::test::at_next_message_pass([&] {
        const HWND menu_window = FindWindowW(L"#32768", nullptr);
        ASSERT_NE(menu_window, nullptr);
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, 0x01E1, 0, 0));
        for (UINT i = 0; i < 2; ++i) { // "open image...", "paste new  image"
            GetMenuItemRect(nullptr, menu, i, &items[i]);
            MapWindowPoints(HWND_DESKTOP, menu_window, reinterpret_cast<POINT*>(&items[i]), 2);
        }
        UpdateWindow(menu_window);
        HDC dc = GetDC(menu_window);
        RECT area;
        GetClientRect(menu_window, &area);
        menu_shot = {area.right, area.bottom,
                     std::vector<uint32_t>(size_t(area.right) * size_t(area.bottom))};
        for (int y = 0; y < area.bottom; ++y)
            for (int x = 0; x < area.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                menu_shot.pixels[size_t(y) * size_t(area.right) + size_t(x)] =
                    uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            }
        ReleaseDC(menu_window, dc);
    });
    duskline::test::open_context_menu(w.display_image);
    ASSERT_EQ(modals.seen.size(), 1u);
    ASSERT_TRUE(modals.seen[0].menu);
    ASSERT_GT(menu_shot.width, 0);

    // The keys' column: where the ink resumes after the text of "open image...".
    const std::vector<bool> open_row = inked_columns(menu_shot, items[0].top, items[0].bottom);
    const int column = widest_gap(open_row, 0, menu_shot.width).end;
    const std::vector<bool> paste_row = inked_columns(menu_shot, items[1].top, items[1].bottom);
    int text_end = column - 1;
    while (text_end > 0 && !paste_row[size_t(text_end)])
        --text_end;
    const int words_apart = widest_gap(paste_row, 0, text_end + 1).width;
    EXPECT_GT(column - text_end - 1, words_apart)
        << "the keys begin at " << column << ", the text ends at " << text_end;
}
