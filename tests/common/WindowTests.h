// Support for tests that make windows: fast hiding under a bare X server, and pictures of windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A 24-bit picture in memory, with a DC to draw into it.
class TMemoryPicture {
public:
    TMemoryPicture(int width, int height);
    ~TMemoryPicture();
    TMemoryPicture(const TMemoryPicture&) = delete;
    TMemoryPicture& operator=(const TMemoryPicture&) = delete;

    bool Ok() const { return FBits != nullptr; }
    HDC Dc() const { return FDc; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    COLORREF Pixel(int x, int y) const;
    // How many pixels differ from the other picture; every pixel when the sizes differ.
    int DifferentPixels(const TMemoryPicture& other) const;
    bool SaveBmp(const std::wstring& path) const;

private:
    int FWidth, FHeight, FStride;
    HDC FDc = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    BYTE* FBits = nullptr;
};

// The window as it paints itself, frame included, (0, 0) being its top-left corner. It is made
// in memory, so neither the screen nor other programs' windows over it play a part: the client
// areas of the window and of its children are painted for the picture (WM_ERASEBKGND and
// WM_PRINTCLIENT). Wine prints no frames, edges or scroll bars, so those are copied from what
// the window last drew of itself; only the client areas are sure.
class TWindowPicture : public TMemoryPicture {
public:
    explicit TWindowPicture(HWND wnd);
    // A pixel of the window's client area, in client coordinates.
    COLORREF ClientPixel(int x, int y) const { return Pixel(x + FClient.x, y + FClient.y); }

private:
    static int WindowWidth(HWND wnd);
    static int WindowHeight(HWND wnd);
    void PrintClients(HWND wnd, POINT origin, HRGN allowed);
    POINT FClient{};
};

// Writes the window's picture (see TWindowPicture) as a BMP file; false on failure.
bool CaptureWindowToBmp(HWND wnd, const std::wstring& path);

// The folder (a Windows path, with its trailing backslash) that ZANT_PICTURES names, where tests
// leave pictures of their windows for a person to look at; empty when it is not set.
std::wstring PictureFolder();
// Writes the window's picture there as <name>.bmp; nothing when no folder is set.
void KeepPicture(HWND wnd, const std::wstring& name);
// Copies a picture file that a test made there under the given file name; nothing without a folder.
void KeepPictureFile(const std::wstring& picture, const std::wstring& fileName);

// Without a window manager Wine waits two seconds for every top-level window it hides, unless
// the program's windows are unmanaged. Call before the first window exists (a static
// initialiser of the test program does); it sets this for the running program's name only.
bool UseUnmanagedTestWindows();

// Keeps a menu that the thread tracks for a test in the test's hands while alive. On the shared
// display Wine sends WM_CANCELMODE to the foreground window whenever another program's window
// takes the X focus, which closes the menu, and mouse messages of the shared pointer move its
// selection. So the thread's menu loops see no mouse messages, and the owner lets no
// WM_CANCELMODE through; EndMenu still ends the menu, as it posts to the menu itself. One at a time.
class TMenuGuard {
public:
    explicit TMenuGuard(HWND owner);
    ~TMenuGuard();
    TMenuGuard(const TMenuGuard&) = delete;
    TMenuGuard& operator=(const TMenuGuard&) = delete;
    // How many WM_CANCELMODE the owner was sent meanwhile.
    int CancelsKept() const;

private:
    HWND FOwner;
    HHOOK FHook = nullptr;
};

// Holds Shift, Alt and Ctrl (ui's ssShift 1, ssAlt 2 and ssCtrl 4) down in the thread's keyboard state while
// alive, for key messages sent straight to a window.
class THeldKeys {
public:
    explicit THeldKeys(uint32_t shift);
    ~THeldKeys();
    THeldKeys(const THeldKeys&) = delete;
    THeldKeys& operator=(const THeldKeys&) = delete;

private:
    BYTE FSaved[256];
};

// Real key strokes go to the foreground window of the desktop, and on a shared display the
// X focus moving to another program's window resets it. So a test program that presses keys
// takes a desktop of its own, shown as one virtual-desktop window: no other program's window can
// catch the keys, and focus changes outside do not touch the foreground inside. Call before the
// thread has any window (OleInitialize makes one); false when the desktop could not be taken.
bool UsePrivateDesktop();
// A key pressed and released, Shift held around it when asked, as input events for SendInput.
std::vector<INPUT> KeyPressInput(WORD key, bool withShift = false);
// The same with these modifier keys (VK_CONTROL, VK_MENU, VK_SHIFT) held around it, in order.
std::vector<INPUT> KeyPressInput(WORD key, std::initializer_list<WORD> modifiers);
