/*
 * Decodes pictures through WIC and tests whether WIC takes a file. Each entry point holds COM for
 * its own call through ComScope and makes its own imaging factory. decode_with_wic wraps the bytes
 * in a memory stream and lets WIC choose a decoder by content. first_frame then converts frame 0
 * to 32-bit BGRA straight into the Picture's rows and rewrites every pixel into the picture's
 * layout. Each failure other than size or memory becomes the unreadable-picture Failure.
 */
#include "wic_decode.h"

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include "com_scope.h"
#include "failure.h"
#include "picture_limits.h"
#include "pixel_layout.h"

namespace duskline::platform::win32 {
namespace {

using Microsoft::WRL::ComPtr;

[[noreturn]] void refuse() {
    throw Failure(unreadable_picture_message);
}

// Null when the system has none.
ComPtr<IWICImagingFactory> imaging_factory() {
    ComPtr<IWICImagingFactory> factory;
    // Any failure, such as the component being absent, gives null, which callers turn into a
    // refusal or false.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))))
        return nullptr;
    return factory;
}

Picture first_frame(IWICImagingFactory& factory, IWICBitmapDecoder& decoder) {
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder.GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
        width == 0 || height == 0)
        refuse();
    // The size is checked before any pixel memory is asked for, so an oversized frame throws
    // PictureTooLarge without allocating.
    check_picture_size(width, height);
    // Straight alpha, blue first: in a little-endian word 0xAARRGGBB.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory.CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        refuse();
    Picture picture;
    try {
        picture = Picture::uninitialised(int32_t(width), int32_t(height));
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(width, height);
    }
    // One copy from the first row onward relies on the rows lying contiguous, width * 4 bytes
    // apart.
    uint32_t* pixels = picture.mutable_row(0);
    const UINT stride = width * 4;
    const HRESULT copied =
        converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(pixels));
    // Memory running out inside WIC becomes PictureOutOfMemory rather than an unreadable picture.
    if (copied == E_OUTOFMEMORY)
        throw PictureOutOfMemory(width, height);
    if (FAILED(copied))
        refuse();
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = picture_pixel_from_argb32(pixels[i]);
    return picture;
}

} // namespace

Picture decode_with_wic(const uint8_t* data, size_t size) {
    // InitializeFromMemory takes a DWORD size, so larger data is refused rather than cut short.
    if (size > MAXDWORD)
        refuse();
    const ComScope com;
    const ComPtr<IWICImagingFactory> factory = imaging_factory();
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    if (factory == nullptr || FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder)))
        refuse();
    return first_frame(*factory.Get(), *decoder.Get());
}

bool wic_reads_file(const std::wstring& path) {
    const ComScope com;
    const ComPtr<IWICImagingFactory> factory = imaging_factory();
    ComPtr<IWICBitmapDecoder> decoder;
    // Only the decoder's creation is tested; no frame is decoded.
    return factory != nullptr &&
           SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, &decoder));
}

} // namespace duskline::platform::win32
