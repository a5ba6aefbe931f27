// Image lists and PNG pictures. Pictures are decoded (the program's own by its own decoder, others
// by the system's imaging component) into 32-bit top-down DIB sections with alpha; image lists take strips of such pictures (all images
// side by side, each as wide as the strip is high).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct TPngPixels;

// A decoded picture: a 32-bit DIB section (owned) with straight or premultiplied alpha.
class TPicture {
public:
    TPicture() = default;
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // PNG (or any format the imaging component reads) from memory; false when it cannot be read.
    bool LoadFromMemory(const void* data, size_t size, bool premultiplied);
    // The same, read by the imaging component whatever the picture.
    bool LoadWithImagingComponent(const void* data, size_t size, bool premultiplied);
    // From an RCDATA resource of the module.
    bool LoadFromResource(HINSTANCE module, const wchar_t* name, bool premultiplied);
    void Clear();
    // Takes ownership of a 32-bit DIB section.
    void Assign(HBITMAP bitmap, int width, int height, bool premultiplied);

    HBITMAP Bitmap() const { return FBitmap; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Premultiplied() const { return FPremultiplied; }
    bool Empty() const { return !FBitmap; }
    // Draws the picture, blending premultiplied alpha; stretched to the rectangle's size.
    void Draw(HDC dc, const RECT& rect) const;
    // Pixels as 0xAARRGGBB, row by row from the top; null when empty.
    const uint32_t* Pixels() const { return FPixels; }

private:
    bool CopyPixels(const TPngPixels& png, bool premultiplied);

    HBITMAP FBitmap = nullptr;
    uint32_t* FPixels = nullptr;
    int FWidth = 0, FHeight = 0;
    bool FPremultiplied = false;
};

// Decodes these PNG resources of the module on a thread of its own, while the start does other work;
// TPicture::LoadFromResource takes each decoded picture once (waiting for it if need be) and decodes
// anything else itself. Ending joins the thread and frees what was not taken.
void PrefetchResourcePictures(HINSTANCE module, std::vector<std::wstring> names);
void EndResourcePicturePrefetch();

// A 32-bit 32 x 32 (or any size) DIB section filled with one colour; pixels returned.
HBITMAP CreateDib32(int width, int height, uint32_t** pixels);

class TImageList {
public:
    TImageList() = default;
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    // An empty list of images of this size (32-bit with alpha).
    bool Create(int width, int height);
    // Adds every square of a strip; false when the strip is empty or not a multiple of the height.
    bool AddStrip(const TPicture& strip);
    // Adds an icon (not owned); returns its index or -1.
    int AddIcon(HICON icon);
    void Clear();

    HIMAGELIST Handle() const { return FHandle; }
    int Count() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new icon of image index (owned by the caller), or null.
    HICON GetIcon(int index) const;
    void Draw(HDC dc, int index, int x, int y, UINT style = ILD_NORMAL) const;

private:
    HIMAGELIST FHandle = nullptr;
    int FWidth = 0, FHeight = 0;
};
