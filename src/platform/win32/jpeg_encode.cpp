#include "jpeg_encode.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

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

} // namespace

// Windows' own JPEG encoder (WIC), as the Win32 front end carries no libjpeg.
// Pictures read through WIC carry no EXIF data, so none is written.
std::vector<uint8_t> encode_jpeg(const Picture& picture, int quality, const std::vector<uint8_t>&) {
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
    return bytes;
}

} // namespace duskline::platform
