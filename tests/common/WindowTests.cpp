/*
 * Draws windows into memory bitmaps so that tests can compare pixels or save them, and shields
 * tests from other programs on a shared display. A picture starts as a white 24-bit bitmap; a
 * window picture then copies the frame the window last drew and sends paint messages down the tree
 * of child windows, with regions deciding who may draw where. Saving and comparing read the same
 * pixel memory, once pending drawing is flushed. The guards for menus and held keys change the
 * owner window or the thread while they live and undo it when they end, so they belong in a scope.
 */
#include "tests/common/WindowTests.h"

#include <cstring>
#include <iterator>
#include <vector>

// ---------------------------------------------------------------- TMemoryPicture

TMemoryPicture::TMemoryPicture(int width, int height)
    : FWidth(width > 0 ? width : 0), FHeight(height > 0 ? height : 0), FStride(((FWidth * 3 + 3) / 4) * 4) {
    // The stride is rounded up to four bytes, as a DIB needs: 5 pixels take 15 bytes and get 16. A
    // width or height below 1 counts as 0 and leaves FBits null, so Ok() is false.
    if (FWidth == 0 || FHeight == 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = FWidth;
    bi.bmiHeader.biHeight = -FHeight;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    FDc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    FBitmap = FDc ? CreateDIBSection(FDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!FBitmap) return;
    FOldBitmap = SelectObject(FDc, FBitmap);
    FBits = static_cast<BYTE*>(bits);
    RECT all{0, 0, FWidth, FHeight};
    FillRect(FDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

TMemoryPicture::~TMemoryPicture() {
    if (FOldBitmap) SelectObject(FDc, FOldBitmap);
    if (FBitmap) DeleteObject(FBitmap);
    if (FDc) DeleteDC(FDc);
}

COLORREF TMemoryPicture::Pixel(int x, int y) const {
    if (!FBits || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return CLR_INVALID;
    // GDI may hold drawing calls back in a batch, so without the flush the memory could still show
    // the state before them.
    GdiFlush();
    // The bytes of a pixel lie in the order blue, green, red. In a picture 5 wide, (2, 1) starts
    // at 1 * 16 + 2 * 3 = 22.
    const BYTE* p = FBits + static_cast<size_t>(y) * FStride + static_cast<size_t>(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

int TMemoryPicture::DifferentPixels(const TMemoryPicture& other) const {
    if (!Ok() || !other.Ok() || FWidth != other.FWidth || FHeight != other.FHeight) return FWidth * FHeight;
    int n = 0;
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            if (Pixel(x, y) != other.Pixel(x, y)) ++n;
    return n;
}

bool TMemoryPicture::SaveBmp(const std::wstring& path) const {
    if (!Ok()) return false;
    GdiFlush();
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi;
    bi.biWidth = FWidth;
    bi.biHeight = FHeight;  // a BMP file keeps its bottom row first
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biCompression = BI_RGB;
    // Rows are saved with their padding: 5 by 4 pixels make 16 * 4 = 64 bytes, and with headers of
    // 14 and 40 bytes the file has 118.
    const DWORD size = static_cast<DWORD>(FStride) * static_cast<DWORD>(FHeight);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi;
    fh.bfSize = fh.bfOffBits + size;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = WriteFile(f, &fh, sizeof fh, &n, nullptr) && WriteFile(f, &bi, sizeof bi, &n, nullptr);
    // In memory the top row comes first, so the rows are written from the last one up to match the
    // positive height in the header. The first failed write ends the loop.
    for (int y = FHeight - 1; ok && y >= 0; --y)
        ok = WriteFile(f, FBits + static_cast<size_t>(y) * FStride, static_cast<DWORD>(FStride), &n, nullptr) != FALSE;
    CloseHandle(f);
    return ok;
}

// ---------------------------------------------------------------- TWindowPicture

int TWindowPicture::WindowWidth(HWND wnd) {
    // Static, since the base class needs the size before the object exists. A window that is gone
    // gives 0, and the picture is then not Ok().
    RECT r{};
    return GetWindowRect(wnd, &r) ? r.right - r.left : 0;
}

int TWindowPicture::WindowHeight(HWND wnd) {
    RECT r{};
    return GetWindowRect(wnd, &r) ? r.bottom - r.top : 0;
}

TWindowPicture::TWindowPicture(HWND wnd) : TMemoryPicture(WindowWidth(wnd), WindowHeight(wnd)) {
    if (!Ok()) return;
    // Brings the frames up to date.
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    RECT r;
    GetWindowRect(wnd, &r);
    POINT origin{r.left, r.top};
    POINT client{0, 0};
    ClientToScreen(wnd, &client);
    FClient = POINT{client.x - origin.x, client.y - origin.y};
    // A window DC reads what the window drew into its own surface, not the screen.
    if (IsWindowVisible(wnd)) {
        HDC own = GetWindowDC(wnd);
        BitBlt(Dc(), 0, 0, Width(), Height(), own, 0, 0, SRCCOPY);
        ReleaseDC(wnd, own);
    }
    HRGN all = CreateRectRgn(0, 0, Width(), Height());
    PrintClients(wnd, origin, all);
    DeleteObject(all);
}

// Paints the client area of `wnd` where `allowed` (picture coordinates) lets it, leaving out its
// children as WS_CLIPCHILDREN would, then each child the same way, over the siblings below it.
void TWindowPicture::PrintClients(HWND wnd, POINT origin, HRGN allowed) {
    RECT c;
    GetClientRect(wnd, &c);
    POINT at{0, 0};
    ClientToScreen(wnd, &at);
    const int dx = at.x - origin.x, dy = at.y - origin.y;
    HRGN clip = CreateRectRgn(dx, dy, dx + c.right, dy + c.bottom);
    CombineRgn(clip, clip, allowed, RGN_AND);

    std::vector<HWND> children;  // topmost first
    // The style bit is tested instead of IsWindowVisible, which would be false for every child of
    // a window that is not shown.
    for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) children.push_back(child);
    std::vector<HRGN> childAllowed;
    HRGN own = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(own, clip, nullptr, RGN_COPY);
    // Goes from the topmost child down: each gets what is left of the area, then its rectangle is
    // cut out. If the first covers x 0 to 50 and the next 30 to 80, the second may draw only from
    // 50 on. What remains after the last is the parent's own.
    for (HWND child : children) {
        RECT cr;
        GetWindowRect(child, &cr);
        OffsetRect(&cr, -origin.x, -origin.y);
        HRGN shape = CreateRectRgnIndirect(&cr);
        HRGN left = CreateRectRgn(0, 0, 0, 0);
        // A child shows within its parent's client area, where no sibling above it lies.
        CombineRgn(left, own, nullptr, RGN_COPY);
        childAllowed.push_back(left);
        CombineRgn(own, own, shape, RGN_DIFF);
        DeleteObject(shape);
    }

    HDC dc = Dc();
    // Clip regions are in device units, so the shifted origin set next does not move them. That
    // shift makes the window's own (0, 0) land at (dx, dy) in the picture.
    SelectClipRgn(dc, own);
    POINT old;
    SetViewportOrgEx(dc, dx, dy, &old);
    SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    SelectClipRgn(dc, nullptr);
    DeleteObject(own);
    DeleteObject(clip);

    for (size_t i = children.size(); i-- > 0;) PrintClients(children[i], origin, childAllowed[i]);
    for (HRGN a : childAllowed) DeleteObject(a);
}

bool CaptureWindowToBmp(HWND wnd, const std::wstring& path) {
    TWindowPicture picture(wnd);
    return picture.Ok() && picture.SaveBmp(path);
}

std::wstring PictureFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"ZANT_PICTURES", folder, MAX_PATH)) return {};
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

void KeepPicture(HWND wnd, const std::wstring& name) {
    const std::wstring folder = PictureFolder();
    if (!folder.empty()) CaptureWindowToBmp(wnd, folder + name + L".bmp");
}

void KeepPictureFile(const std::wstring& picture, const std::wstring& fileName) {
    const std::wstring folder = PictureFolder();
    if (!folder.empty()) CopyFileW(picture.c_str(), (folder + fileName).c_str(), FALSE);
}

bool UseUnmanagedTestWindows() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + name + L"\\X11 Driver";
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", REG_SZ, L"N", 4) == ERROR_SUCCESS;
}

namespace {

// A window procedure gets no pointer to the guard, so the replaced procedure and the count are
// globals. A second guard would overwrite both, hence one at a time.
WNDPROC GuardedOwnerProc = nullptr;
int GuardedCancels = 0;

LRESULT CALLBACK KeepMenuOwnerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Answered here and not passed on, since the default handling of this message would end the
    // menu.
    if (msg == WM_CANCELMODE) {
        ++GuardedCancels;
        return 0;
    }
    return CallWindowProcW(GuardedOwnerProc, wnd, msg, wParam, lParam);
}

LRESULT CALLBACK DropMenuMouse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TMenuGuard::TMenuGuard(HWND owner) : FOwner(owner) {
    GuardedCancels = 0;
    GuardedOwnerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepMenuOwnerProc)));
    FHook = SetWindowsHookExW(WH_MSGFILTER, &DropMenuMouse, nullptr, GetCurrentThreadId());
}

TMenuGuard::~TMenuGuard() {
    if (FHook) UnhookWindowsHookEx(FHook);
    // Puts back the procedure found at the start, so whoever subclassed the owner in the meantime
    // is cut out as well.
    if (GuardedOwnerProc) SetWindowLongPtrW(FOwner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GuardedOwnerProc));
    GuardedOwnerProc = nullptr;
}

int TMenuGuard::CancelsKept() const { return GuardedCancels; }

THeldKeys::THeldKeys(uint32_t shift) {
    GetKeyboardState(FSaved);
    BYTE state[256];
    memcpy(state, FSaved, sizeof state);
    // The high bit means that a key is down. A shift of 5 holds Shift and Ctrl; keys not asked for
    // keep the state they had.
    if (shift & 1) state[VK_SHIFT] = 0x80;
    if (shift & 2) state[VK_MENU] = 0x80;
    if (shift & 4) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
}

THeldKeys::~THeldKeys() { SetKeyboardState(FSaved); }

// ---------------------------------------------------------------- keys through the system's input

namespace {

// Wine runs the desktop in an explorer process that has our output pipe: it is closed before
// the program ends, or the test runner would wait for the pipe.
struct TDesktopCloser {
    ~TDesktopCloser() {
        HWND desktop = GetDesktopWindow();
        DWORD pid = 0;
        GetWindowThreadProcessId(desktop, &pid);
        if (!desktop || pid == 0 || pid == GetCurrentProcessId()) return;
        // Opened before the close message, while the process id still belongs to the desktop's
        // process. The wait below ends after 5 seconds at the latest.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        PostMessageW(desktop, WM_CLOSE, 0, 0);
        if (process) {
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
};

}  // namespace

bool UsePrivateDesktop() {
    static bool done = false, taken = false;
    if (done) return taken;
    done = true;
    const std::wstring name = L"zant_keys_" + std::to_wstring(GetCurrentProcessId());
    // Wine shares one screen size among all programs of the prefix: a desktop of another size would
    // shrink the screen of tests running beside this one.
    const std::wstring size =
        std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" + std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name.c_str(), REG_SZ, size.c_str(),
                    DWORD((size.size() + 1) * sizeof(wchar_t)));
    HDESK desk = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    taken = desk && SetThreadDesktop(desk);
    // The desktop's window is made (and the size read) with the first window on it.
    if (taken) DestroyWindow(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name.c_str());
    // A static made only on success, so its destructor runs at the program's end and only when
    // there is a desktop to close.
    if (taken) static TDesktopCloser closer;
    return taken;
}

std::vector<INPUT> KeyPressInput(WORD key, bool withShift) {
    return withShift ? KeyPressInput(key, {VK_SHIFT}) : KeyPressInput(key, {});
}

std::vector<INPUT> KeyPressInput(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> in;
    auto add = [&](WORD k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    // Modifiers go down in the given order and up in reverse: Ctrl and Shift with S give Ctrl,
    // Shift and S down, then S, Shift and Ctrl up, six events.
    for (WORD m : modifiers) add(m, false);
    add(key, false);
    add(key, true);
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) add(*m, true);
    return in;
}
