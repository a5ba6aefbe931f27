/*
 * Loads pictures into 32-bit DIB sections and draws them, and wraps a Windows image list for
 * strips and icons. DecodePng gets the first try at picture data; the Windows imaging component
 * takes what it refuses. Resources named in advance are decoded on a worker thread, and
 * LoadFromResource takes those pixels, waiting if they are not ready. Each successful load ends in
 * TPicture::Assign, which takes over the bitmap. The worker and the loading code meet in
 * GPrefetch, under its Lock.
 */
#include "ui/ZUI_ImgList.h"

#include "base/BKM_unit_Functions.h"
#include "ui/ZUI_Graphics.h"
#include "ui/ZUI_Png.h"

#include <objbase.h>
#include <wincodec.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// The caller owns the bitmap. The pixels belong to it and are valid until it is deleted; on
// failure both are null. Rows of 32-bit pixels need no padding, so pixel (x, y) is at y * width +
// x.
HBITMAP CreateDib32(int width, int height, uint32_t** pixels) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (pixels) *pixels = static_cast<uint32_t*>(bits);
    return bmp;
}

namespace {

const void* ResourceData(HINSTANCE module, const wchar_t* name, DWORD& size) {
    HRSRC res = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL mem = res ? LoadResource(module, res) : nullptr;
    size = res ? SizeofResource(module, res) : 0;
    return mem ? LockResource(mem) : nullptr;
}

// Done is set after a failed decoding too, so that a waiting load wakes up; Decoded tells whether
// Png holds pixels.
struct TPrefetched {
    bool Done = false;
    bool Decoded = false;
    TPngPixels Png;
};

// Lock guards Module and Pictures. Worker is started and joined outside it. A thread still
// joinable when GPrefetch is destroyed would terminate the process, so EndResourcePicturePrefetch
// has to run before the program exits.
struct TPicturePrefetch {
    std::mutex Lock;
    std::condition_variable Ready;
    HINSTANCE Module = nullptr;
    std::map<std::wstring, TPrefetched> Pictures;
    std::thread Worker;
};

TPicturePrefetch GPrefetch;

// The decoded pixels of a prefetched resource, taken out; nothing when it was not prefetched or
// could not be decoded.
std::optional<TPngPixels> TakePrefetched(HINSTANCE module, const wchar_t* name) {
    std::unique_lock<std::mutex> lock(GPrefetch.Lock);
    if (module != GPrefetch.Module) return std::nullopt;
    auto it = GPrefetch.Pictures.find(name);
    if (it == GPrefetch.Pictures.end()) return std::nullopt;
    // The wait releases the lock, which the worker needs to store its result. The iterator stays
    // valid meanwhile, since the worker erases nothing.
    GPrefetch.Ready.wait(lock, [&] { return it->second.Done; });
    std::optional<TPngPixels> png;
    if (it->second.Decoded) png = std::move(it->second.Png);
    // Pixels are handed out once: a second load of the same name reads the resource again. A
    // failed entry goes too, and its load then takes the ordinary path with the imaging component
    // as fallback.
    GPrefetch.Pictures.erase(it);
    return png;
}

}  // namespace

void PrefetchResourcePictures(HINSTANCE module, std::vector<std::wstring> names) {
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier run
    // is joined first.
    EndResourcePicturePrefetch();
    {
        std::lock_guard<std::mutex> lock(GPrefetch.Lock);
        GPrefetch.Module = module;
        // The entries exist before the thread starts, so an early load finds its name and waits
        // instead of decoding the picture a second time.
        for (const std::wstring& n : names) GPrefetch.Pictures[n];
    }
    GPrefetch.Worker = std::thread([module, names = std::move(names)] {
        for (const std::wstring& n : names) {
            DWORD size = 0;
            const void* data = ResourceData(module, n.c_str(), size);
            TPngPixels png;
            // Decoded outside the lock, so that loads of finished pictures are not held up.
            const bool ok = data && DecodePng(data, size, png);
            std::lock_guard<std::mutex> lock(GPrefetch.Lock);
            auto it = GPrefetch.Pictures.find(n);
            // The entry can be gone when a name is listed twice and its first result has already
            // been taken.
            if (it == GPrefetch.Pictures.end()) continue;
            it->second.Done = true;
            it->second.Decoded = ok;
            if (ok) it->second.Png = std::move(png);
            GPrefetch.Ready.notify_all();
        }
    });
}

void EndResourcePicturePrefetch() {
    // Blocks until every listed picture has been processed. The lock is taken only afterwards,
    // because the worker needs it to finish.
    if (GPrefetch.Worker.joinable()) GPrefetch.Worker.join();
    std::lock_guard<std::mutex> lock(GPrefetch.Lock);
    GPrefetch.Pictures.clear();
    GPrefetch.Module = nullptr;
}

TPicture::~TPicture() { Clear(); }

void TPicture::Clear() {
    if (FBitmap) DeleteObject(FBitmap);
    FBitmap = nullptr;
    FPixels = nullptr;
    FWidth = FHeight = 0;
}

// Takes ownership of the bitmap even on failure: one that is not a 32-bit DIB section is deleted
// and the picture stays empty, so callers check Empty(). GetObjectW fills a whole DIBSECTION for
// DIB sections only. Width and height are taken as given.
void TPicture::Assign(HBITMAP bitmap, int width, int height, bool premultiplied) {
    Clear();
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != sizeof ds || ds.dsBm.bmBitsPixel != 32) {
        if (bitmap) DeleteObject(bitmap);
        return;
    }
    FBitmap = bitmap;
    FPixels = static_cast<uint32_t*>(ds.dsBm.bmBits);
    FWidth = width;
    FHeight = height;
    FPremultiplied = premultiplied;
}

bool TPicture::LoadFromMemory(const void* data, size_t size, bool premultiplied) {
    Clear();
    if (!data || size == 0 || size > 0x7FFFFFFF) return false;
    // The imaging component's libraries take longer to load than the program's pictures to decode.
    TPngPixels png;
    if (!DecodePng(data, size, png)) return LoadWithImagingComponent(data, size, premultiplied);
    return CopyPixels(png, premultiplied);
}

bool TPicture::CopyPixels(const TPngPixels& png, bool premultiplied) {
    uint32_t* pixels = nullptr;
    HBITMAP bmp = CreateDib32(png.Width, png.Height, &pixels);
    if (!bmp) return false;
    // An opaque picture is copied when drawn: blending it gives the same pixels, slower.
    const bool blend = premultiplied && !png.Opaque;
    if (!blend) {
        std::memcpy(pixels, png.Bgra.data(), png.Bgra.size() * sizeof(uint32_t));
    } else {
        // Scales each colour by its alpha, rounding down, as GdiAlphaBlend expects: 0x80FF4000 has
        // alpha 128, so red 255 becomes 128 and green 64 becomes 32, giving 0x80802000.
        for (size_t i = 0; i < png.Bgra.size(); ++i) {
            const uint32_t p = png.Bgra[i], a = p >> 24;
            pixels[i] = a == 255 ? p
                                 : (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
                                       ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
        }
    }
    // Stores blend, not the caller's wish, so Draw copies an opaque picture even if premultiplied
    // was asked for.
    Assign(bmp, png.Width, png.Height, blend);
    return !Empty();
}

bool TPicture::LoadWithImagingComponent(const void* data, size_t size, bool premultiplied) {
    Clear();
    if (!data || size == 0 || size > 0x7FFFFFFF) return false;
    // The imaging component is a COM server; a thread that has COM already keeps its mode.
    HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        // The inner block releases the interfaces before CoUninitialize is called.
        TComPtr<IWICImagingFactory> factory;
        TComPtr<IWICStream> stream;
        TComPtr<IWICBitmapDecoder> decoder;
        TComPtr<IWICBitmapFrameDecode> frame;
        TComPtr<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        // The chain stops at the first failure. The size limit also keeps w * h * 4 within 32
        // bits: 32767 * 32767 * 4 is 4294705156, while 32768 squared times 4 would wrap to 0.
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, factory.OutVoid())) &&
            SUCCEEDED(factory->CreateStream(stream.Out())) &&
            SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)),
                                                   static_cast<DWORD>(size))) &&
            SUCCEEDED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                       decoder.Out())) &&
            SUCCEEDED(decoder->GetFrame(0, frame.Out())) && SUCCEEDED(factory->CreateFormatConverter(converter.Out())) &&
            SUCCEEDED(converter->Initialize(frame.Get(), premultiplied ? GUID_WICPixelFormat32bppPBGRA
                                                                   : GUID_WICPixelFormat32bppBGRA,
                                            WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0 && w < 32768 && h < 32768) {
            uint32_t* pixels = nullptr;
            HBITMAP bmp = CreateDib32(static_cast<int>(w), static_cast<int>(h), &pixels);
            if (bmp && SUCCEEDED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(pixels)))) {
                Assign(bmp, static_cast<int>(w), static_cast<int>(h), premultiplied);
                ok = !Empty();
            } else if (bmp) {
                DeleteObject(bmp);
            }
        }
    }
    // Only a successful CoInitializeEx is balanced; it fails when the thread already has COM in
    // another mode, which remains usable.
    if (SUCCEEDED(co)) CoUninitialize();
    return ok;
}

bool TPicture::LoadFromResource(HINSTANCE module, const wchar_t* name, bool premultiplied) {
    if (std::optional<TPngPixels> png = TakePrefetched(module, name)) {
        Clear();
        return CopyPixels(*png, premultiplied);
    }
    DWORD size = 0;
    const void* data = ResourceData(module, name, size);
    if (!data) {
        Clear();
        return false;
    }
    return LoadFromMemory(data, size, premultiplied);
}

// Stretches the picture to rect. The constant alpha of 255 leaves the blending to each pixel's own
// alpha; StretchBlt ignores alpha, so a picture loaded without premultiplied is drawn as opaque.
void TPicture::Draw(HDC dc, const RECT& rect) const {
    if (!FBitmap) return;
    TMemoryDc mem(dc);
    TSelect sel(mem.Get(), FBitmap);
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (FPremultiplied) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, rect.left, rect.top, w, h, mem.Get(), 0, 0, FWidth, FHeight, bf);
    } else {
        StretchBlt(dc, rect.left, rect.top, w, h, mem.Get(), 0, 0, FWidth, FHeight, SRCCOPY);
    }
}

TImageList::~TImageList() { Clear(); }

void TImageList::Clear() {
    if (FHandle) ImageList_Destroy(FHandle);
    FHandle = nullptr;
}

bool TImageList::Create(int width, int height) {
    Clear();
    FWidth = width;
    FHeight = height;
    FHandle = ImageList_Create(width, height, ILC_COLOR32, 16, 16);
    return FHandle != nullptr;
}

// The number of images follows from the width: a strip 64 wide adds four to a list of 16-wide
// images. Other heights or a partial last image are refused.
bool TImageList::AddStrip(const TPicture& strip) {
    if (!FHandle || strip.Empty() || strip.Height() != FHeight || strip.Width() % FWidth != 0) return false;
    // The list copies the bits; a copy of the strip keeps the picture's own bitmap unselected.
    return ImageList_Add(FHandle, strip.Bitmap(), nullptr) >= 0;
}

// Returns the new index, or -1 on failure. The list keeps its own copy, so the caller still owns
// the icon.
int TImageList::AddIcon(HICON icon) { return FHandle && icon ? ImageList_AddIcon(FHandle, icon) : -1; }

// The caller must destroy the returned icon; an index out of range gives null.
HICON TImageList::GetIcon(int index) const {
    if (!FHandle || index < 0 || index >= Count()) return nullptr;
    return ImageList_GetIcon(FHandle, index, ILD_NORMAL);
}

// An index out of range, such as -1, draws nothing.
void TImageList::Draw(HDC dc, int index, int x, int y, UINT style) const {
    if (FHandle && index >= 0 && index < Count()) ImageList_Draw(FHandle, index, dc, x, y, style);
}
