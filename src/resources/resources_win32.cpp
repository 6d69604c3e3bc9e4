// The built-in pictures of the Win32 front end, read from the program file's
// resources (duskline.rc).
#include "resources.h"

#include <windows.h>

#include <cstring>

#include "png_decode.h"

namespace duskline::resources {

namespace {

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Resources are mapped with the program file, so they cannot go missing once
// the program is built; an empty answer is still handled by the callers.
ResourceBytes resource(const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr)
        return {};
    return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

} // namespace

std::vector<uint8_t> sample_jpeg() {
    const ResourceBytes jpeg = resource(L"SAMPLE_JPEG", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    return std::vector<uint8_t>(jpeg.data, jpeg.data + jpeg.size);
}

Picture go_button_cells(int scale_percent) {
    // The scaled pictures are kept as PNG (duskline.rc).
    if (scale_percent == 150 || scale_percent == 200) {
        const ResourceBytes png =
            resource(scale_percent == 150 ? L"GO_BUTTON_150" : L"GO_BUTTON_200",
                     MAKEINTRESOURCEW(10) /* RT_RCDATA */);
        Picture cells;
        if (png.data == nullptr || decode_png(png.data, png.size, cells) != PngDecoding::decoded)
            return {};
        return cells;
    }
    if (scale_percent != 100)
        return {};
    // An RT_BITMAP resource is the .bmp file without its file header: the
    // info header, then bottom-up rows of 24-bit pixels, each padded to 4 bytes.
    const ResourceBytes bitmap = resource(L"GO_BUTTON", MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    BITMAPINFOHEADER header;
    if (bitmap.size < sizeof header)
        return {};
    std::memcpy(&header, bitmap.data, sizeof header);
    const int width = header.biWidth;
    const int height = header.biHeight;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    if (header.biBitCount != 24 || header.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        bitmap.size < header.biSize + stride * size_t(height))
        return {};
    Picture cells(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.data + header.biSize + stride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgr = row + 3 * x;
            cells.set_pixel(x, y,
                            uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16);
        }
    }
    return cells;
}

} // namespace duskline::resources
