#include "jpeg_encode.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <new>

#include "com_scope.h"
#include "failure.h"
#include "pixel_layout.h"

namespace duskline::platform {
namespace {

using Microsoft::WRL::ComPtr;

[[noreturn]] void refuse(HRESULT result) {
    if (result == E_OUTOFMEMORY)
        throw std::bad_alloc();
    throw Failure("error: the image could not be encoded as JPEG");
}

void check(HRESULT result) {
    if (FAILED(result))
        refuse(result);
}

// One marker segment: the marker, its length (its own two bytes included),
// the heading and then the bytes.
void add_segment(std::vector<uint8_t>& segments, uint8_t marker,
                 const std::vector<uint8_t>& heading, const uint8_t* data, size_t size) {
    const size_t length = 2 + heading.size() + size;
    segments.insert(segments.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
    segments.insert(segments.end(), heading.begin(), heading.end());
    segments.insert(segments.end(), data, data + size);
}

// WIC writes metadata through query writers and colour contexts that differ
// from system to system (Wine's encoder keeps neither); the EXIF data and the
// colour profile go into the encoded bytes instead, where libjpeg's writer
// puts them: after SOI and the JFIF header, the EXIF data in an APP1 "Exif"
// segment (left out when too large for one, 64 KiB) and the profile in as
// many APP2 "ICC_PROFILE" segments as it needs (numbered from 1, with their
// count).
void put_metadata(std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& exif,
                  const ColourProfile& icc) {
    std::vector<uint8_t> segments;
    static constexpr size_t most = 0xFFFF - 2;
    const std::vector<uint8_t> exif_heading = {'E', 'x', 'i', 'f', 0, 0};
    if (!exif.empty() && exif.size() <= most - exif_heading.size())
        add_segment(segments, 0xE1, exif_heading, exif.data(), exif.size());
    static constexpr size_t icc_heading_size = 14;
    static constexpr size_t icc_part = most - icc_heading_size;
    if (icc != nullptr && !icc->empty() && icc->size() <= 255 * icc_part) {
        const size_t count = (icc->size() + icc_part - 1) / icc_part;
        for (size_t i = 0; i < count; ++i) {
            std::vector<uint8_t> heading = {'I', 'C', 'C', '_', 'P', 'R',
                                            'O', 'F', 'I', 'L', 'E', 0};
            heading.insert(heading.end(), {uint8_t(i + 1), uint8_t(count)});
            const size_t start = i * icc_part;
            add_segment(segments, 0xE2, heading, icc->data() + start,
                        std::min(icc_part, icc->size() - start));
        }
    }
    if (segments.empty() || jpeg.size() < 4)
        return;
    size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    if (at <= jpeg.size())
        jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), segments.begin(), segments.end());
}

} // namespace

// Windows' own JPEG encoder (WIC), as the Win32 front end carries no libjpeg.
std::vector<uint8_t> encode_jpeg(const Picture& picture, int quality,
                                 const std::vector<uint8_t>& exif) {
    const win32::ComScope com;
    ComPtr<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&factory)));
    ComPtr<IStream> memory;
    check(CreateStreamOnHGlobal(nullptr, TRUE, &memory));
    ComPtr<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder));
    check(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache));
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    check(encoder->CreateNewFrame(&frame, &options));
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = float(quality) / 100.0f;
    options->Write(1, &option, &value);
    check(frame->Initialize(options.Get()));
    check(frame->SetSize(UINT(picture.width()), UINT(picture.height())));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    check(frame->SetPixelFormat(&format));
    if (format != GUID_WICPixelFormat24bppBGR)
        refuse(E_FAIL);
    const UINT stride = (UINT(picture.width()) * 3 + 3) / 4 * 4;
    std::vector<BYTE> row(stride);
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* pixels = picture.row(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            row[3 * size_t(x)] = BYTE(pixels[x] >> 16);    // blue
            row[3 * size_t(x) + 1] = BYTE(pixels[x] >> 8); // green
            row[3 * size_t(x) + 2] = BYTE(pixels[x]);      // red
        }
        check(frame->WritePixels(1, stride, stride, row.data()));
    }
    check(frame->Commit());
    check(encoder->Commit());
    HGLOBAL global = nullptr;
    check(GetHGlobalFromStream(memory.Get(), &global));
    STATSTG status{};
    check(memory->Stat(&status, STATFLAG_NONAME));
    const auto* data = static_cast<const uint8_t*>(GlobalLock(global));
    if (data == nullptr)
        refuse(E_OUTOFMEMORY);
    std::vector<uint8_t> bytes(data, data + status.cbSize.QuadPart);
    GlobalUnlock(global);
    put_metadata(bytes, exif, picture.colour_profile());
    return bytes;
}

} // namespace duskline::platform
