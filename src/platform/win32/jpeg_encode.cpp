#include "jpeg_encode.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <iterator>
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

// WIC writes metadata through query writers that differ from system to
// system; the EXIF data goes into the encoded bytes instead, where libjpeg's
// writer puts it: an APP1 "Exif" segment after SOI and the JFIF header.
// Data too large for one segment (64 KiB) is left out.
void put_exif(std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& exif) {
    static constexpr uint8_t name[] = {'E', 'x', 'i', 'f', 0, 0};
    const size_t length = 2 + sizeof name + exif.size(); // its own two bytes included
    if (exif.empty() || length > 0xFFFF || jpeg.size() < 4)
        return;
    size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    if (at > jpeg.size())
        return;
    std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    segment.insert(segment.end(), std::begin(name), std::end(name));
    segment.insert(segment.end(), exif.begin(), exif.end());
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), segment.begin(), segment.end());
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
    if (const ColourProfile& icc = picture.colour_profile(); icc != nullptr && !icc->empty()) {
        ComPtr<IWICColorContext> context;
        if (SUCCEEDED(factory->CreateColorContext(&context)) &&
            SUCCEEDED(context->InitializeFromMemory(icc->data(), UINT(icc->size())))) {
            IWICColorContext* contexts[] = {context.Get()};
            frame->SetColorContexts(1, contexts); // kept where the encoder can
        }
    }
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
    put_exif(bytes, exif);
    return bytes;
}

} // namespace duskline::platform
