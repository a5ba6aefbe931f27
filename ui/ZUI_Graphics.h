// Small guards for GDI objects, so every painting path gives back what it took.
#pragma once

#include <windows.h>

// BeginPaint and EndPaint as one guard: a paint that throws still validates the window, which
// would otherwise be sent WM_PAINT again and again.
class TPaintGuard {
public:
    explicit TPaintGuard(HWND wnd) : FWnd(wnd), FDc(BeginPaint(wnd, &FPs)) {}
    ~TPaintGuard() { EndPaint(FWnd, &FPs); }
    TPaintGuard(const TPaintGuard&) = delete;
    TPaintGuard& operator=(const TPaintGuard&) = delete;
    HDC Dc() const { return FDc; }
    const RECT& Area() const { return FPs.rcPaint; }

private:
    HWND FWnd;
    PAINTSTRUCT FPs{};
    HDC FDc;
};

// A DC for measuring text in the screen's units. The thread that asks first keeps one memory DC
// for every later measure: under Wine each GetDC and ReleaseDC of the screen asks the server, and
// laying out a window measures hundreds of captions. Other threads get a DC of their own each time.
// Select fonts with TSelect; leave the DC as it was found.
class TMeasureDC {
public:
    TMeasureDC();
    ~TMeasureDC();
    TMeasureDC(const TMeasureDC&) = delete;
    TMeasureDC& operator=(const TMeasureDC&) = delete;
    HDC Dc() const { return FDc; }
    operator HDC() const { return FDc; }

private:
    HDC FDc;
    bool FOwn;
};

// Selects a GDI object for the guard's lifetime.
class TSelect {
public:
    TSelect(HDC dc, HGDIOBJ obj) : FDc(dc), FOld(SelectObject(dc, obj)) {}
    ~TSelect() { SelectObject(FDc, FOld); }
    TSelect(const TSelect&) = delete;
    TSelect& operator=(const TSelect&) = delete;

private:
    HDC FDc;
    HGDIOBJ FOld;
};

// Shows the hourglass cursor for the guard's lifetime.
class TWaitCursor {
public:
    TWaitCursor() : FOld(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~TWaitCursor() { SetCursor(FOld); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    HCURSOR FOld;
};

// Owns a GDI object (pen, brush, font, bitmap) and deletes it.
template <class H>
class TGdiObject {
public:
    explicit TGdiObject(H handle = nullptr) : FHandle(handle) {}
    ~TGdiObject() {
        if (FHandle) DeleteObject(FHandle);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    H Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != nullptr; }

private:
    H FHandle;
};

// A memory DC; deleted with the guard.
class TMemoryDc {
public:
    explicit TMemoryDc(HDC compatible) : FDc(CreateCompatibleDC(compatible)) {}
    ~TMemoryDc() {
        if (FDc) DeleteDC(FDc);
    }
    TMemoryDc(const TMemoryDc&) = delete;
    TMemoryDc& operator=(const TMemoryDc&) = delete;
    HDC Get() const { return FDc; }

private:
    HDC FDc;
};
