/*
 * Gives controls their windows, painting, input and layout over the plain Win32 API. Messages
 * arrive at one static procedure, which finds the object in a shared table and hands them to
 * WndProc; what WndProc does not finish goes on to the procedure the window had before.
 * Notifications sent to a parent are handed back to the child that caused them. Some children have
 * no window: the parent paints them and passes them the mouse. A parent's window is made before
 * its children's, and the layout normally runs in between, so that children are created in their
 * places.
 */
#include "ui/ZUI_Control.h"

#include "base/BKM_BaseFunctions.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Graphics.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_Menus.h"

#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <exception>
#include <map>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------- colours

COLORREF ColorToRGB(TColor color) {
    uint32_t c = static_cast<uint32_t>(color);
    // The top bit marks a system colour, whose index is in the low byte: 0x8000000F asks
    // GetSysColor for entry 15. Without that bit the low 24 bits are the colour itself.
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// Makes and deletes a brush at each call. A control's background goes through ColorBrush instead,
// which keeps its brush between paints.
void FillSolid(HDC dc, const RECT& r, TColor color) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// ---------------------------------------------------------------- fonts

namespace {
// How many batches are open, one inside another; the waiting layouts run when it falls back to
// zero.
int GAlignBatch = 0;
std::vector<TControl*> GAlignPending;  // controls whose layout waits for the batch's end
}  // namespace

namespace {
HDC GMeasureDC = nullptr;
DWORD GMeasureThread = 0;
}  // namespace

// The first thread that measures makes the shared DC and uses it from then on; another thread gets
// a DC of its own, because a DC is not to be used by two threads at once. Whatever is selected
// into the shared DC stays selected for its next user.
TMeasureDC::TMeasureDC() : FDc(nullptr), FOwn(false) {
    const DWORD thread = GetCurrentThreadId();
    if (!GMeasureDC) {
        GMeasureDC = CreateCompatibleDC(nullptr);
        GMeasureThread = thread;
    }
    if (GMeasureDC && GMeasureThread == thread) {
        FDc = GMeasureDC;
        return;
    }
    FDc = CreateCompatibleDC(nullptr);
    FOwn = true;
}

TMeasureDC::~TMeasureDC() {
    // The shared DC is left alone here: it outlives each measurement.
    if (FOwn && FDc) DeleteDC(FDc);
}

int ScreenPixelsPerInch() {
    // Read once: the screen's DC costs a round trip to the server under Wine.
    static const int ppi = [] {
        HDC dc = GetDC(nullptr);
        // 96, the unscaled density, stands in when there is no screen DC or it reports nothing
        // usable; TFont::Size divides by this value, so it must not be zero.
        int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return v > 0 ? v : 96;
    }();
    return ppi;
}

namespace {

// Asking the system costs about a tenth of a millisecond under Wine, and every control makes a
// font: the answer is kept until a window hears that the system's metrics changed.
bool GMessageFontKnown = false;

LOGFONTW MessageLogFont() {
    static LOGFONTW font{};
    // The kept answer is returned by value, so a caller may change its copy freely.
    if (GMessageFontKnown) return font;
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
        font = m.lfMessageFont;
        GMessageFontKnown = true;
        return font;
    }
    // Reached when the system gives no answer. The fallback is not kept, so the next font asks
    // again.
    LOGFONTW lf{};
    // A negative height measures the characters without the leading above them. 11 pixels at 96
    // per inch are 8 points.
    lf.lfHeight = -11;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    return lf;
}

}  // namespace

TFont::TFont() : FPixelsPerInch(ScreenPixelsPerInch()) { TakeLogFont(MessageLogFont()); }

// Takes over the fields without freeing the handle or telling the listener, which suits the
// constructor; SetLogFont adds both.
void TFont::TakeLogFont(const LOGFONTW& lf) {
    FName = lf.lfFaceName;
    FHeight = lf.lfHeight;
    FCharset = lf.lfCharSet;
    // The low two bits are the pitch; the family bits above them are dropped.
    FPitch = lf.lfPitchAndFamily & 3;
    // The weight shrinks to bold or not bold: 600 is read as normal, and LogFont then gives it
    // back as 400.
    FStyle = (lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
             (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0);
}

// The GDI handle and OnChange are left out on purpose. Each TFont deletes its own handle, so a
// shared one would be deleted twice, and the listener belongs to the original.
TFont::TFont(const TFont& other)
    : FName(other.FName), FHeight(other.FHeight), FStyle(other.FStyle), FColor(other.FColor),
      FCharset(other.FCharset), FPitch(other.FPitch), FPixelsPerInch(other.FPixelsPerInch) {}

// Goes through Assign, so the target keeps its own OnChange and has it called.
TFont& TFont::operator=(const TFont& other) {
    Assign(other);
    return *this;
}

TFont::~TFont() { FreeHandle(); }

// An HFONT handed out by Handle earlier is dead after this. Windows holding it must be given the
// new one, as TControl::FontChanged does with WM_SETFONT.
void TFont::FreeHandle() const {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

// The old handle goes before the listener is called, so a listener that asks for Handle gets the
// font with its new values.
void TFont::Changed() {
    FreeHandle();
    if (OnChange) OnChange();
}

void TFont::SetName(const std::wstring& name) {
    // An unchanged value keeps the handle and tells nobody, which spares the controls a needless
    // WM_SETFONT and repaint. The other setters of single values do the same.
    if (name == FName) return;
    FName = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

// Points from pixels, with the sign turned because the height is negative. At 96 pixels per inch a
// height of -11 gives 8, and SetSize(8) leads back to -11.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    if (OnChange) OnChange();  // the GDI font does not carry the colour
}

void TFont::SetCharset(BYTE charset) {
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

void TFont::SetPitch(BYTE pitch) {
    if (pitch == FPitch) return;
    FPitch = pitch;
    Changed();
}

LOGFONTW TFont::LogFont() const {
    LOGFONTW lf{};
    lf.lfHeight = FHeight;
    lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
    lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = FPitch;
    // A face name longer than 31 characters is cut, which leaves room for the closing null.
    wcsncpy_s(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    return lf;
}

// Unlike the single setters this does not compare first: the handle is freed and the listener
// called even for the same font.
void TFont::SetLogFont(const LOGFONTW& lf) {
    TakeLogFont(lf);
    Changed();
}

// Made at first use and kept until the font changes. The TFont owns it, so a caller must not
// delete it.
HFONT TFont::Handle() const {
    if (!FHandle) {
        LOGFONTW lf = LogFont();
        FHandle = CreateFontIndirectW(&lf);
    }
    return FHandle;
}

void TFont::Assign(const TFont& other) {
    if (&other == this) return;
    // Equal fonts end here without a notice, which also ends the passing down of a font through
    // controls that already have it.
    if (other == *this) return;
    FName = other.FName;
    FHeight = other.FHeight;
    FStyle = other.FStyle;
    FColor = other.FColor;
    FCharset = other.FCharset;
    FPitch = other.FPitch;
    FPixelsPerInch = other.FPixelsPerInch;
    // One notice for all the fields together, so a listener never sees a half-copied font.
    Changed();
}

// Compares the values that describe the font; the handle and the listener do not count.
bool TFont::operator==(const TFont& o) const {
    return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor &&
           FCharset == o.FCharset && FPitch == o.FPitch && FPixelsPerInch == o.FPixelsPerInch;
}

// ---------------------------------------------------------------- themes

namespace {
TThemeMode GThemeMode = TThemeMode::Auto;
}

void SetThemeMode(TThemeMode mode) { GThemeMode = mode; }

bool ThemesEnabled() {
    switch (GThemeMode) {
        case TThemeMode::Themed: return true;
        case TThemeMode::Classic: return false;
        // In automatic mode both must hold: this application is themed and the system has a theme
        // switched on.
        default: return IsAppThemed() && IsThemeActive();
    }
}

// ---------------------------------------------------------------- shift states

TShiftState KeyboardShiftState() {
    TShiftState s = 0;
    // GetKeyState sets the high bit of a key that is down, which makes its result negative.
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// The button of a button message (down, up or double click).
static TMouseButton ButtonOf(UINT msg) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return TMouseButton::mbLeft;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return TMouseButton::mbRight;
        // Everything else counts as the middle button, so callers must pass button messages alone.
        default:
            return TMouseButton::mbMiddle;
    }
}

TShiftState MouseShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The message's key flags have no bit for Alt, so the keyboard is asked.
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// ---------------------------------------------------------------- classes

namespace {

// The window of each control: its object (null once detached) and the procedure it had before
// ours. Kept here rather than in window properties, and the windows subclassed through their
// procedure rather than through comctl32: under Wine every property read is a round trip to the
// server, and comctl32's subclassing reads one at every message.
struct TWindowLink {
    TControl* Control = nullptr;
    WNDPROC OldProc = nullptr;
};
// Held just while the table is read or changed. WindowProc lets it go before calling a procedure
// or a control, because those calls can come back into WindowProc on the same thread, and this
// mutex cannot be locked twice by one thread.
std::mutex GLinksLock;
std::unordered_map<HWND, TWindowLink> GLinks;

// A copy of a native class without some class styles (the system's classes cannot be changed).
std::wstring ClassWithout(const std::wstring& base, UINT remove) {
    static std::map<std::pair<std::wstring, UINT>, std::wstring> made;
    auto key = std::make_pair(base, remove);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // System classes are looked up first, then those registered by this module. If neither has the
    // name, the base class is returned and the window is still made, with its styles unchanged.
    if (!GetClassInfoExW(nullptr, base.c_str(), &wc) && !GetClassInfoExW(GetModuleHandleW(nullptr), base.c_str(), &wc))
        return base;
    wchar_t buf[32];
    swprintf_s(buf, L"_%X", remove);
    // The removed bits are part of the name, so each combination gets its own class: BUTTON
    // without bits 0x3 becomes ZantBUTTON_3.
    std::wstring name = L"Zant" + base + buf;
    wc.style &= ~remove;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name.c_str();
    // A class already registered under this name will do as well; any other failure falls back to
    // the base class.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return base;
    made[key] = name;
    return name;
}

// Runs from 1001 to 0xEFFF and then starts again. The number must fit the 16 bits that WM_COMMAND
// has for it, and WM_MEASUREITEM finds a child by it, so siblings need different ones.
UINT NextCtlId() {
    static UINT id = 1000;
    if (++id >= 0xF000) id = 1001;
    return id;
}

}  // namespace

void InitControls() {
    // The static's initialiser makes the registration happen once, however many windows ask for
    // it.
    static bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_DATE_CLASSES |
                                                ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        return true;
    }();
    (void)done;
}

const wchar_t* ZantWindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        // The class itself has only the default procedure; AttachHandle puts WindowProc in front
        // once the window exists. Messages sent during CreateWindowExW, such as WM_CREATE,
        // therefore do not reach WndProc.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ZantWindow";
        RegisterClassExW(&wc);
        return L"ZantWindow";
    }();
    return name;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TControl* parent) : FParent(parent) {
    FFont.OnChange = [this] { FontChanged(); };
    if (FParent) {
        FParent->FControls.push_back(this);
        FParent->FTabList.push_back(this);
        FCtlId = NextCtlId();
        // The flag tells FontChanged that this font comes from the parent, so the control goes on
        // following the parent's font.
        FFontPropagating = true;
        FFont.Assign(FParent->FFont);
        FFontPropagating = false;
        FColor = FParent->FColor;
    }
    // The parent's colour was copied once above; later changes of it are followed after
    // SetParentColor(true).
    FParentColor = false;
}

TControl::~TControl() {
    LeaveControlHint(*this);
    // Goes first, while the lists below still stand: an owned child takes itself out of FControls
    // and FTabList in its own destructor.
    FOwned.clear();
    // Children left in the list are not deleted, just cut loose, so that their destructors do not
    // reach into this object later.
    for (TControl* c : FControls) {
        // Must come before the parent pointer is cleared, because LeaveParent uses it to end the
        // mouse capture and the hover.
        if (c->FParentDrawn) c->LeaveParent();
        c->FParent = nullptr;
    }
    FControls.clear();
    // EndAlignBatch would otherwise call a dead object. This comes after the owned children are
    // gone, since each of those may ask for a layout of this control and enter it in the list
    // again.
    GAlignPending.erase(std::remove(GAlignPending.begin(), GAlignPending.end(), this), GAlignPending.end());
    DestroyWnd();
    if (FParent) {
        auto& v = FParent->FControls;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        auto& t = FParent->FTabList;
        t.erase(std::remove(t.begin(), t.end(), this), t.end());
        // The siblings take over the room this control had; it is already out of the list, so the
        // layout does not count it.
        if (FAlign != TAlign::alNone || FVisible) FParent->Realign();
    }
    if (FBrush) DeleteObject(FBrush);
}

// Gives null for a window that was never attached and also for one whose object has been detached.
TControl* TControl::FromHandle(HWND wnd) {
    if (!wnd) return nullptr;
    std::lock_guard<std::mutex> lock(GLinksLock);
    auto it = GLinks.find(wnd);
    return it == GLinks.end() ? nullptr : it->second.Control;
}

HWND TControl::Handle() {
    if (!FHandle && !FParentDrawn) {
        if (FParent) FParent->Handle();
        // Checked again because making the parent's window also makes those of its visible
        // children, and this control may be among them.
        if (!FHandle && !FParentDrawn) CreateWnd();
    }
    // A control drawn by its parent answers with the parent's window. Code that needs the
    // control's own window has to look at FHandle, as SetFocus does.
    return FParentDrawn ? FParent->FHandle : FHandle;
}

TForm* TControl::ParentForm() {
    TControl* c = this;
    while (c->FParent) c = c->FParent;
    // Null when the topmost control is not a form. A form gives itself.
    return dynamic_cast<TForm*>(c);
}

// Child, visible, disabled and tab-stop styles need not be set here: CreateWnd adds them from the
// control's state.
void TControl::CreateParams(TCreateParams& params) {
    params.ClassName = ZantWindowClass();
    params.Style = WS_CLIPSIBLINGS;
}

namespace {
TControl* GDrawnCapture = nullptr;  // the windowless control that holds its parent's mouse capture
}

void TControl::CreateWnd() {
    // A windowless control needs a parent with a window whose painting goes through WndProc, since
    // that is where the children are drawn. Under a native parent it gets a real window after all.
    if (FWindowless && FParent && FParent->FHandle && FParent->FSelfPainted) {
        FParentDrawn = true;
        Invalidate();
        return;
    }
    InitControls();
    TCreateParams p;
    CreateParams(p);
    std::wstring cls = p.RemoveClassStyle ? ClassWithout(p.ClassName, p.RemoveClassStyle) : p.ClassName;
    DWORD style = p.Style;
    HWND parentWnd = p.WndParent;
    if (FParent) {
        parentWnd = FParent->FHandle;
        style |= WS_CHILD;
        if (FVisible) style |= WS_VISIBLE;
    } else {
        style &= ~WS_VISIBLE;  // a top-level window appears through Show
    }
    if (!FEnabled) style |= WS_DISABLED;
    if (FTabStop) style |= WS_TABSTOP;
    // For a child window the menu argument carries the control's id instead of a menu.
    HWND w = CreateWindowExW(p.ExStyle, cls.c_str(), FCaption.c_str(), style, FLeft, FTop, FWidth, FHeight, parentWnd,
                             FParent ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(FCtlId)) : nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // FHandle stays null after a failure, so the next call of Handle tries again.
    if (!w) return;
    // Windows of our own class are painted by WndProc, all others by their native procedure. Set
    // before the window is attached, because messages can reach WndProc from then on.
    FSelfPainted = cls == ZantWindowClass();
    AttachHandle(w);
    if (FParent) PlaceAmongSiblings();
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
    if (FHelpContext) SetWindowContextHelpId(w, static_cast<DWORD>(FHelpContext));
    // The system may have given other bounds than those asked for, and the messages telling so
    // came before the window was attached.
    UpdateBoundsFromWindow();
    // Laid out first, the children are made in their places (in an align batch, with its layout).
    AlignControls();
    // AlignControls has normally made them already. This call matters when a batch is open and the
    // layout was merely noted down.
    ChildrenCreate();
    // The order may have been set while the windows did not exist; now it can be applied to those
    // that do.
    if (FTabReordered) ApplyTabOrder();
    if (FParent && FParent->FTabReordered && FParent->FHandle) FParent->ApplyTabOrder();
}

// Walks by index, because making a window can run handlers that add another child, and a growing
// vector would leave an iterator pointing at old storage.
void TControl::ChildrenCreate() {
    // A hidden child gets its window when it is shown or first asked for: a window costs time to
    // make, to move in every layout and to show, and many panels stay hidden for a whole session.
    for (size_t i = 0; i < FControls.size(); ++i)
        if (!FControls[i]->FHandle && !FControls[i]->FParentDrawn && FControls[i]->FVisible) FControls[i]->CreateWnd();
}

void TControl::PlaceAmongSiblings() {
    // A window made after its later siblings goes where its place in the tab order says, not last.
    const auto& list = FParent->FTabList;
    auto self = std::find(list.begin(), list.end(), this);
    // With no window among the later siblings, the last place is already the right one.
    if (self == list.end() || std::none_of(self + 1, list.end(), [](TControl* c) { return c->FHandle; })) return;
    // Ends as the nearest earlier sibling that has a window. With none, HWND_TOP puts this window
    // first.
    HWND after = HWND_TOP;
    for (auto it = list.begin(); it != self; ++it)
        if ((*it)->FHandle) after = (*it)->FHandle;
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TControl::DestroyWnd() {
    LeaveControlHint(*this);
    if (FParentDrawn) {
        // Asked for while the control still counts as drawn by the parent; after LeaveParent,
        // Invalidate would find neither window nor parent area.
        Invalidate();
        LeaveParent();
        return;
    }
    if (!FHandle) return;
    HWND w = FHandle;
    // Detached first, so the messages sent during destruction go to the old procedure and not to
    // this object. Child windows are destroyed along with this one, and WM_NCDESTROY detaches
    // their objects.
    DetachHandle();
    DestroyWindow(w);
}

void TControl::LeaveParent() {
    // No longer drawn by the parent: the parent's mouse capture and hover for it end too.
    FParentDrawn = false;
    FMouseInside = false;
    if (GDrawnCapture == this) {
        // Cleared before the release, which sends WM_CAPTURECHANGED at once: RouteToDrawn then
        // finds no holder and does not call CaptureLost.
        GDrawnCapture = nullptr;
        if (FParent && FParent->FHandle && GetCapture() == FParent->FHandle) ReleaseCapture();
    }
    if (FParent && FParent->FDrawnHover == this) FParent->FDrawnHover = nullptr;
}

void TControl::AttachHandle(HWND wnd) {
    FHandle = wnd;
    bool install = false;
    {
        std::lock_guard<std::mutex> lock(GLinksLock);
        TWindowLink& link = GLinks[wnd];
        link.Control = this;
        // The window's procedure is replaced just once. On a second attach, reading it again would
        // give WindowProc itself, and passing a message on would call it without end.
        if (!link.OldProc) {
            link.OldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
            install = true;
        }
        FOldProc = link.OldProc;
    }
    // Installed after the table entry is filled in, so the first message through WindowProc
    // already finds its object.
    if (install) SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::WindowProc));
}

void TControl::DetachHandle() {
    if (!FHandle) return;
    // Our procedure stays until the window goes (another may have subclassed it on top of ours);
    // without its object it hands every message on.
    {
        std::lock_guard<std::mutex> lock(GLinksLock);
        auto it = GLinks.find(FHandle);
        if (it != GLinks.end()) it->second.Control = nullptr;
    }
    FHandle = nullptr;
    FMouseInside = false;
    // The children it painted go with its window, and come back with the next.
    for (TControl* c : FControls)
        if (c->FParentDrawn) c->LeaveParent();
}

// Used when a change needs a new window. The child windows die with the old one, and CreateWnd
// makes those of the visible children again.
void TControl::RecreateWnd() {
    if (!FHandle) return;  // also when drawn by the parent: nothing to make again
    // Stored first, because CreateWnd gives the new window its text from FCaption.
    FCaption = Caption();
    // The neighbour in front, so that the new window can take the same place among its siblings.
    // Null means it was the first.
    HWND prev = GetWindow(FHandle, GW_HWNDPREV);
    bool hadFocus = GetFocus() == FHandle;
    DestroyWnd();
    CreateWnd();
    if (!FHandle) return;
    if (FParent) SetWindowPos(FHandle, prev ? prev : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (hadFocus) ::SetFocus(FHandle);
}

LRESULT CALLBACK TControl::WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TControl* self = nullptr;
    WNDPROC old = nullptr;
    {
        std::lock_guard<std::mutex> lock(GLinksLock);
        auto it = GLinks.find(wnd);
        // A window without an entry has no earlier procedure to call, so the system's default one
        // answers.
        if (it == GLinks.end()) return DefWindowProcW(wnd, msg, wp, lp);
        self = it->second.Control;
        old = it->second.OldProc;
    }
    // The last message a window gets. Its entry is removed because the system may give the same
    // handle value to a later window; the old procedure was copied above and can still be called.
    if (msg == WM_NCDESTROY) {
        if (self) self->DetachHandle();
        {
            std::lock_guard<std::mutex> lock(GLinksLock);
            GLinks.erase(wnd);
        }
        return CallWindowProcW(old, wnd, msg, wp, lp);
    }
    if (!self) return CallWindowProcW(old, wnd, msg, wp, lp);
    try {
        return self->WndProc(msg, wp, lp);
    } catch (...) {
        ReportWindowException(wnd, msg);
        return 0;
    }
}

namespace {
std::atomic<TWindowExceptionHook> gWindowExceptionHook{nullptr};
}

void SetWindowExceptionHook(TWindowExceptionHook hook) { gWindowExceptionHook.store(hook); }

// To be called from inside a catch block: it throws the current exception again to learn its type,
// and with none in flight the program would be terminated.
void ReportWindowException(HWND wnd, UINT msg) noexcept {
    try {
        std::wstring what;
        try {
            throw;
        } catch (const std::exception& e) {
            what = Utf8ToWide(e.what());
        } catch (...) {
            what = L"unknown exception";
        }
        wchar_t cls[64] = {};
        GetClassNameW(wnd, cls, 64);
        wchar_t head[160];
        swprintf(head, 160, L"Window procedure of %ls, message 0x%04X: ", cls, msg);
        const std::wstring text = head + what;
        if (TWindowExceptionHook hook = gWindowExceptionHook.load()) hook(text);
        else OutputDebugStringW(text.c_str());
    } catch (...) {
    }
}

LRESULT TControl::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
    // A handler may have destroyed the window during the message; then there is nothing left to
    // pass it to.
    if (!FHandle || !FOldProc) return 0;
    return CallWindowProcW(FOldProc, FHandle, msg, wp, lp);
}

// Makes the window if there is none yet. For a control drawn by its parent the message goes to the
// parent's window.
LRESULT TControl::Perform(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageW(Handle(), msg, wp, lp); }

// Hands a message about a child to that child's WndProc, called directly with CN_BASE added to the
// number. The handled flag says that an object was found, not that it did anything with the
// message.
LRESULT TControl::Reflect(HWND child, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    handled = false;
    TControl* c = FromHandle(child);
    if (!c || c == this) return 0;
    handled = true;
    return c->WndProc(CN_BASE + msg, wp, lp);
}

void TControl::UpdateBoundsFromWindow() {
    // A minimised window reports a place off the screen, so the last real bounds are kept.
    if (!FHandle || IsIconic(FHandle)) return;
    RECT r;
    GetWindowRect(FHandle, &r);
    // A child's bounds are in its parent's client area, a top-level window's on the screen. The
    // count of 2 converts the rectangle as its two corner points.
    if (FParent && FParent->FHandle) MapWindowPoints(nullptr, FParent->FHandle, reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
}

// Messages come here directly from the window and, with CN_BASE added, from the parent through
// Reflect. A case that returns has finished with the message; a break leads on to the window's old
// procedure at the end.
LRESULT TControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    bool handled = false;
    LRESULT r = 0;
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK && msg != WM_MOUSEWHEEL) || msg == WM_MOUSELEAVE ||
        msg == WM_SETCURSOR || msg == WM_CAPTURECHANGED || msg == WM_CONTEXTMENU)
        if (RouteToDrawn(msg, wp, lp, r)) return r;
    switch (msg) {
        case WM_NCPAINT: {
            // A child of ours without a frame or scroll bars has nothing outside its client area:
            // painting that nothing costs Wine about half a millisecond a window, each showing.
            constexpr LONG frame = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL;
            constexpr LONG edges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
            const LONG style = GetWindowLongW(FHandle, GWL_STYLE);
            if (FSelfPainted && (style & WS_CHILD) && !(style & frame) && !(GetWindowLongW(FHandle, GWL_EXSTYLE) & edges))
                return 0;
            break;
        }
        case WM_COMMAND:
            // Zero for commands from menus and accelerators, which belong to no child.
            if (lp) {
                r = Reflect(reinterpret_cast<HWND>(lp), msg, wp, lp, handled);
                if (handled) return r;
            }
            break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            r = Reflect(hdr->hwndFrom, msg, wp, lp, handled);
            if (handled) return r;
            break;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (di->CtlType != ODT_MENU) {
                r = Reflect(di->hwndItem, msg, wp, lp, handled);
                if (handled) return r;
            } else if (DrawOwnerDrawnMenuItem(*di)) {
                return TRUE;
            }
            break;
        }
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mi->CtlType != ODT_MENU) {
                // This message carries the child's id and no handle, so the window has to be
                // looked up. A child that is not attached yet is not found by Reflect, and the
                // default handling answers.
                r = Reflect(GetDlgItem(FHandle, static_cast<int>(mi->CtlID)), msg, wp, lp, handled);
                if (handled) return r;
            } else if (MeasureOwnerDrawnMenuItem(*mi)) {
                return TRUE;
            }
            break;
        }
        case WM_MENUSELECT:
            MenuSelected(wp, lp);
            break;
        case WM_MENUCHAR: {
            LRESULT found = 0;
            if (OwnerDrawnMenuChar(static_cast<wchar_t>(LOWORD(wp)), reinterpret_cast<HMENU>(lp), found)) return found;
            break;
        }
        case WM_CONTEXTMENU:
            // Without a menu here, the system's default handling passes the message to the parent
            // window, so the nearest ancestor with a menu can answer.
            if (FPopupMenu && IsWindowEnabled(FHandle)) {
                POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                // From the keyboard: at the control's top-left corner.
                if (lp == -1) {
                    pt = POINT{0, 0};
                    ClientToScreen(FHandle, &pt);
                }
                FPopupMenu->PopupComponent = this;
                FPopupMenu->Popup(GetAncestor(FHandle, GA_ROOT), pt.x, pt.y);
                return 0;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // Zero when the scroll bar is part of this window; otherwise the message belongs to a
            // scroll bar or track bar child.
            if (lp) {
                r = Reflect(reinterpret_cast<HWND>(lp), msg, wp, lp, handled);
                if (handled) return r;
            }
            break;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            r = Reflect(reinterpret_cast<HWND>(lp), msg, wp, lp, handled);
            // The result is a brush. A child that gives none leaves the colours to the default
            // handling.
            if (handled && r) return r;
            break;
        case CN_CTLCOLORBTN:
        case CN_CTLCOLORSTATIC:
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
            return CtlColor(reinterpret_cast<HDC>(wp));
        case WM_ERASEBKGND:
            if (FSelfPainted) {
                RECT rc;
                GetClientRect(FHandle, &rc);
                PaintBackground(reinterpret_cast<HDC>(wp), rc);
                // Tells the system that the background is done, so WM_PAINT need not erase it
                // again.
                return 1;
            }
            break;
        case WM_PAINT:
            if (FSelfPainted) {
                TPaintGuard paint(FHandle);
                Paint(paint.Dc());
                // Windowless children come after the control's own picture, so they stand on top
                // of it.
                PaintDrawnChildren(paint.Dc(), paint.Area());
                return 0;
            }
            break;
        case WM_PRINTCLIENT:
            if (FSelfPainted) {
                RECT rc;
                GetClientRect(FHandle, &rc);
                // Here the caller supplies the DC and expects the whole picture, background
                // included.
                PaintBackground(reinterpret_cast<HDC>(wp), rc);
                Paint(reinterpret_cast<HDC>(wp));
                PaintDrawnChildren(reinterpret_cast<HDC>(wp), rc);
                return 0;
            }
            break;
        case WM_SETCURSOR:
            // The default handling offers this message to the parents of the window under the
            // mouse as well. The check keeps a parent's cursor off its child windows and off the
            // frame.
            if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == FHandle)
                if (HCURSOR cursor = Cursor()) {
                    SetCursor(cursor);
                    return TRUE;
                }
            break;
        case WM_SETTINGCHANGE:
            // Zero does not say what changed, so the font is asked for again then too. Fonts
            // already made keep their values.
            if (wp == SPI_SETNONCLIENTMETRICS || wp == 0) GMessageFontKnown = false;
            break;
        case WM_WINDOWPOSCHANGED: {
            // The default handling is what turns this message into WM_SIZE and WM_MOVE; without
            // the call the layout in WM_SIZE would not run.
            LRESULT res = DefaultHandler(msg, wp, lp);
            UpdateBoundsFromWindow();
            return res;
        }
        case WM_SIZE: {
            LRESULT res = DefaultHandler(msg, wp, lp);
            // A minimised window has an empty client area, and a layout in it would squeeze the
            // children to nothing.
            if (wp != SIZE_MINIMIZED) {
                AlignControls();
                Resize();
            }
            return res;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const TMouseButton b = ButtonOf(msg);
            const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
            if (FSelfPainted) {
                // With the capture, the release arrives here even when the mouse has left the
                // window.
                SetCapture(FHandle);
                // The second press of a double click does not count as a press: the messages down,
                // up, double click, up give one Click and one DblClick, not two Clicks.
                if (b == TMouseButton::mbLeft) FPressed = !dbl;
            }
            // Native controls tell their double clicks through notifications.
            if (dbl && b == TMouseButton::mbLeft && FSelfPainted) DblClick();
            MouseDown(b, MouseShiftState(wp) | (dbl ? ssDouble : 0), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const TMouseButton b = ButtonOf(msg);
            POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (FSelfPainted) {
                if (GetCapture() == FHandle) ReleaseCapture();
                // A click is a left press that began on this control and ends inside its client
                // area. Let go outside, it gives MouseUp alone.
                bool click = b == TMouseButton::mbLeft && FPressed;
                FPressed = false;
                RECT rc;
                GetClientRect(FHandle, &rc);
                MouseUp(b, MouseShiftState(wp), pt.x, pt.y);
                if (click && PtInRect(&rc, pt)) Click();
                // The system turns a right button release into the context-menu message.
                if (b == TMouseButton::mbRight) return DefaultHandler(msg, wp, lp);
                return 0;
            }
            MouseUp(b, MouseShiftState(wp), pt.x, pt.y);
            break;
        }
        case WM_MOUSEMOVE:
            TrackMouseEnter();
            MouseMove(MouseShiftState(wp), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            break;
        case WM_MOUSELEAVE:
            if (FMouseInside) {
                FMouseInside = false;
                MouseLeft();
            }
            break;
        case WM_MOUSEWHEEL: {
            // Wheel messages carry screen coordinates, unlike the other mouse messages. Unhandled
            // ones go to the default handling, which offers them to the parent window.
            POINT pos{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (DoMouseWheel(MouseShiftState(GET_KEYSTATE_WPARAM(wp)), GET_WHEEL_DELTA_WPARAM(wp), pos)) return 0;
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            WORD key = static_cast<WORD>(wp);
            KeyDown(key, KeyboardShiftState());
            // A handler sets the key to 0 to swallow it. If it put in another key, that one is
            // passed on.
            if (key == 0) return 0;
            wp = key;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (OnKeyUp) {
                WORD key = static_cast<WORD>(wp);
                OnKeyUp(key, KeyboardShiftState());
                if (key == 0) return 0;
                wp = key;
            }
            break;
        case WM_SETFOCUS: {
            // First the native control takes the focus, then the handler runs and finds it
            // settled.
            LRESULT res = DefaultHandler(msg, wp, lp);
            DoEnter();
            return res;
        }
        case WM_KILLFOCUS: {
            LRESULT res = DefaultHandler(msg, wp, lp);
            DoExit();
            return res;
        }
        default:
            // A reflected message nobody wanted ends here; its shifted number must not reach the
            // native procedure.
            if (msg >= CN_BASE && msg < CN_BASE + 0x400) return 0;
            break;
    }
    return DefaultHandler(msg, wp, lp);
}

void TControl::Paint(HDC) {}

void TControl::TrackMouseEnter() {
    // The first move over the window: its leaving is reported later.
    if (FMouseInside) return;
    FMouseInside = true;
    // The system reports one leaving per request. WM_MOUSELEAVE clears FMouseInside, so the next
    // move asks again.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, FHandle, 0};
    TrackMouseEvent(&t);
    MouseEntered();
}

void TControl::MouseEntered() {
    if (!FHint.empty()) EnterControlHint(*this);
    MouseEnter();
}

void TControl::MouseLeft() {
    LeaveControlHint(*this);
    MouseLeave();
}

void TControl::SetHint(const std::wstring& hint) {
    if (hint == FHint) return;
    FHint = hint;
    // With the mouse already inside no new entering will come, so the hint code is told directly.
    if (FMouseInside) ControlHintChanged(*this);
}

// ---- controls without a window of their own

void TControl::InvalidateInParent(const RECT& r) {
    if (FParent && FParent->FHandle) InvalidateRect(FParent->FHandle, &r, TRUE);
}

void TControl::PaintDrawnChildren(HDC dc, const RECT& area) {
    // In their order: a later one stands above an earlier.
    for (TControl* c : FControls) {
        if (!c->FParentDrawn || !c->FVisible) continue;
        RECT b = c->BoundsRect(), common;
        // Children outside the area to be painted are skipped.
        if (!IntersectRect(&common, &b, &area)) continue;
        const int saved = SaveDC(dc);
        // The clip is in the parent's coordinates and must come before the origin moves. Then a
        // child at (40, 10) draws its own (0, 0) there and cannot paint over its neighbours.
        IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
        OffsetViewportOrgEx(dc, b.left, b.top, nullptr);
        RECT own{0, 0, c->FWidth, c->FHeight};
        c->PaintBackground(dc, own);
        try {
            c->Paint(dc);
        } catch (...) {
            // The DC belongs to the caller, so it is put back before the exception goes on.
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    }
}

// Searches backwards, since the child painted last is on top. Hidden and disabled children are
// passed over, so the mouse goes to what lies beneath them or to the parent.
TControl* TControl::DrawnChildAt(POINT p) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        RECT b = c->BoundsRect();
        if (c->FParentDrawn && c->FVisible && c->FEnabled && PtInRect(&b, p)) return c;
    }
    return nullptr;
}

// Climbs through windowless levels to the first real window: the point (5, 5) in a child at (40,
// 10) becomes (45, 15) in the parent, which then converts it to the screen.
POINT TControl::ClientToScreenPoint(POINT p) {
    if (FParentDrawn) {
        p.x += FLeft;
        p.y += FTop;
        return FParent->ClientToScreenPoint(p);
    }
    if (FHandle) ClientToScreen(FHandle, &p);
    return p;
}

// True means a windowless child took the message and the result is the answer. False lets WndProc
// go on with it for the parent itself.
bool TControl::RouteToDrawn(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (std::none_of(FControls.begin(), FControls.end(), [](TControl* c) { return c->FParentDrawn; })) return false;
    // The holder of the capture may sit in another window; it matters here only as a child of this
    // control.
    TControl* captured = GDrawnCapture && GDrawnCapture->FParent == this ? GDrawnCapture : nullptr;
    switch (msg) {
        case WM_SETCURSOR: {
            if (LOWORD(lp) != HTCLIENT || reinterpret_cast<HWND>(wp) != FHandle) return false;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(FHandle, &p);
            TControl* c = captured ? captured : DrawnChildAt(p);
            HCURSOR cursor = c ? c->Cursor() : nullptr;
            // A child without a cursor of its own leaves the choice to the parent.
            if (!cursor) return false;
            SetCursor(cursor);
            result = TRUE;
            return true;
        }
        case WM_CAPTURECHANGED:
            // The other value is the window that gets the capture. If it is this same one, as when
            // a second button goes down during a press, nothing was lost.
            if (captured && reinterpret_cast<HWND>(lp) != FHandle) {
                GDrawnCapture = nullptr;
                captured->FPressed = false;
                captured->CaptureLost();
            }
            return false;
        case WM_CONTEXTMENU: {
            // Asked for by keyboard, so there is no mouse position to choose a child by.
            if (lp == -1) return false;
            POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, p = screen;
            ScreenToClient(FHandle, &p);
            TControl* c = DrawnChildAt(p);
            if (!c || !c->FPopupMenu) return false;
            c->FPopupMenu->PopupComponent = c;
            c->FPopupMenu->Popup(GetAncestor(FHandle, GA_ROOT), screen.x, screen.y);
            result = 0;
            return true;
        }
        case WM_MOUSELEAVE:
            if (TControl* h = FDrawnHover) {
                FDrawnHover = nullptr;
                if (h->FMouseInside) {
                    h->FMouseInside = false;
                    h->MouseLeft();
                }
            }
            // The parent's own leaving still has to be handled in WndProc.
            return false;
        default:
            break;
    }
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (msg == WM_MOUSEMOVE) {
        // The hover follows the position even while another child holds the capture.
        TControl* over = DrawnChildAt(p);
        if (over != FDrawnHover) {
            if (FDrawnHover && FDrawnHover->FMouseInside) {
                FDrawnHover->FMouseInside = false;
                FDrawnHover->MouseLeft();
            }
            // Set before DrawnMouse is called, which looks at it to decide whether the mouse has
            // just entered.
            FDrawnHover = over;
        }
        // The parent's window has to ask for the leave message, as a windowless child cannot; that
        // message is how the child learns that the mouse has left the window.
        if (over) TrackMouseEnter();
    }
    // During a press the child holding the capture gets the messages even when the mouse is
    // elsewhere, so the coordinates passed to it may be negative or beyond its size.
    TControl* c = captured ? captured : DrawnChildAt(p);
    if (!c) return false;
    c->DrawnMouse(msg, wp, p.x - c->FLeft, p.y - c->FTop);
    // The system turns a right button release into the context-menu message.
    result = msg == WM_RBUTTONUP ? DefaultHandler(msg, wp, lp) : 0;
    return true;
}

// Does for a windowless control what WndProc does for one with a window; the capture is taken on
// the parent's window and GDrawnCapture notes for whom.
void TControl::DrawnMouse(UINT msg, WPARAM wp, int x, int y) {
    switch (msg) {
        case WM_MOUSEMOVE:
            // A child that merely holds the capture while the mouse is elsewhere is not entered.
            if (!FMouseInside && FParent->FDrawnHover == this) {
                FMouseInside = true;
                MouseEntered();
            }
            MouseMove(MouseShiftState(wp), x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const TMouseButton b = ButtonOf(msg);
            const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
            GDrawnCapture = this;
            SetCapture(FParent->FHandle);
            if (b == TMouseButton::mbLeft) FPressed = !dbl;
            if (dbl && b == TMouseButton::mbLeft) DblClick();
            MouseDown(b, MouseShiftState(wp) | (dbl ? ssDouble : 0), x, y);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const TMouseButton b = ButtonOf(msg);
            if (GDrawnCapture == this) {
                // Cleared before the release, so that the WM_CAPTURECHANGED it causes is not taken
                // for a lost capture.
                GDrawnCapture = nullptr;
                if (GetCapture() == FParent->FHandle) ReleaseCapture();
            }
            bool click = b == TMouseButton::mbLeft && FPressed;
            FPressed = false;
            MouseUp(b, MouseShiftState(wp), x, y);
            // The right and bottom edges lie outside: with a width of 20, x from 0 to 19 counts.
            if (click && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
            break;
        }
        default:
            break;
    }
}

void TControl::PaintBackground(HDC dc, const RECT& rect) { FillRect(dc, &rect, ColorBrush()); }

// Keeps one brush and makes it again when FColor has changed. The control owns it and the
// destructor deletes it.
HBRUSH TControl::ColorBrush() {
    if (!FBrush || FBrushColor != FColor) {
        if (FBrush) DeleteObject(FBrush);
        FBrush = CreateSolidBrush(ColorToRGB(FColor));
        FBrushColor = FColor;
    }
    return FBrush;
}

LRESULT TControl::CtlColor(HDC dc) {
    SetTextColor(dc, ColorToRGB(FFont.Color()));
    SetBkColor(dc, ColorToRGB(FColor));
    // The system paints with this brush after the message has returned, so it must be one that
    // lives on, not a temporary.
    return reinterpret_cast<LRESULT>(ColorBrush());
}

// A place for derived controls to shrink the area given to aligned children, for a border or a
// heading. By default they get all of it.
void TControl::AdjustClientRect(RECT&) {}

void TControl::Resize() {
    if (OnResize) OnResize();
}

void TControl::Click() {
    if (OnClick) OnClick();
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(shift, x, y);
}

void TControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(key, shift);
}

bool TControl::DoMouseWheel(TShiftState shift, int delta, POINT pos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(shift, delta, pos, handled);
    if (handled) return true;
    // Fine wheels send less than a full step of 120. Three moves of 50 add up to 150: one step up
    // is reported and 30 stay for the next message.
    FWheelAccumulator += delta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
        handled = down ? DoMouseWheelDown(shift, pos) : DoMouseWheelUp(shift, pos);
    }
    // The answer of the last step. With no full step it is false, and the message goes on to the
    // default handling.
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, POINT pos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(shift, pos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, POINT pos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(shift, pos, handled);
    return handled;
}

void TControl::DoEnter() {
    if (OnEnter) OnEnter();
}

void TControl::DoExit() {
    if (OnExit) OnExit();
}

void TControl::FontChanged() {
    // A font set on the control itself ends its following of the parent; one handed down does not.
    if (!FFontPropagating) FParentFont = false;
    if (FHandle) {
        // The window still holds the old font handle, which TFont has already deleted, so it must
        // get the new one.
        SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), TRUE);
        InvalidateRect(FHandle, nullptr, TRUE);
    }
    if (FParentDrawn) Invalidate();
    for (TControl* c : FControls)
        if (c->FParentFont) c->ParentFontChanged(FFont);
}

// Assign calls FontChanged if the font differs, which passes it on to the children that follow
// this control.
void TControl::ParentFontChanged(const TFont& font) {
    FFontPropagating = true;
    FFont.Assign(font);
    FFontPropagating = false;
}

void TControl::SetParentFont(bool value) {
    // Switching it off keeps the present font; switching it on takes the parent's at once.
    FParentFont = value;
    if (value && FParent) ParentFontChanged(FParent->FFont);
}

void TControl::SetColor(TColor color) {
    // Even setting the same colour again counts as a choice of its own and ends the following of
    // the parent.
    FParentColor = false;
    if (color == FColor) return;
    FColor = color;
    Invalidate();
    for (TControl* c : FControls)
        if (c->FParentColor) c->ParentColorChanged(FColor);
}

// Leaves FParentColor as it is and carries the colour down through the children that follow.
void TControl::ParentColorChanged(TColor color) {
    FColor = color;
    Invalidate();
    for (TControl* c : FControls)
        if (c->FParentColor) c->ParentColorChanged(FColor);
}

void TControl::SetParentColor(bool value) {
    FParentColor = value;
    if (value && FParent) ParentColorChanged(FParent->FColor);
}

// ---- bounds and alignment

void TControl::SetBounds(int left, int top, int width, int height) {
    // The minimum wins over the size asked for, and neither side becomes negative.
    width = std::max({width, FMinWidth, 0});
    height = std::max({height, FMinHeight, 0});
    bool changed = left != FLeft || top != FTop || width != FWidth || height != FHeight;
    if (FParentDrawn && changed && FVisible) {
        // Both places need repainting, the one left and the one taken, so this happens while the
        // old bounds are still stored.
        InvalidateInParent(BoundsRect());
        InvalidateInParent(RECT{left, top, left + width, top + height});
    }
    // Stored before the window moves, so handlers run by SetWindowPos already see the new bounds.
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FHandle && changed)
        SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The size of an aligned control decides the room of its siblings. While the parent is itself
    // placing the children, RequestAlign keeps this from starting a second layout.
    if (changed && FAlign != TAlign::alNone) RequestAlign();
}

void TControl::SetMinSize(int minWidth, int minHeight) {
    FMinWidth = minWidth;
    FMinHeight = minHeight;
    // SetBounds does the raising: a width of 60 with a minimum of 100 becomes 100.
    if (FWidth < minWidth || FHeight < minHeight) SetBounds(FLeft, FTop, FWidth, FHeight);
}

RECT TControl::ClientRect() {
    RECT r{0, 0, FWidth, FHeight};
    if (FParentDrawn) return r;
    if (FHandle) {
        GetClientRect(FHandle, &r);
        return r;
    }
    // A form without its window yet: what its frame will leave, so that a layout made before the
    // windows exist still holds once they are made, and nothing is moved then.
    if (FParent || ParentForm() != this) return r;
    TCreateParams p;
    CreateParams(p);
    const DWORD style = p.Style;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, p.ExStyle);
    // The frame of an empty rectangle is all border: edges from -8 to 8 take 16 off the width.
    // AdjustWindowRectEx does not count scroll bars, so they are taken off separately.
    int w = FWidth - (frame.right - frame.left), h = FHeight - (frame.bottom - frame.top);
    if (style & WS_VSCROLL) w -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) h -= GetSystemMetrics(SM_CYHSCROLL);
    r.right = std::max(0, w);
    r.bottom = std::max(0, h);
    return r;
}

int TControl::ClientWidth() {
    RECT r = ClientRect();
    return r.right - r.left;
}

int TControl::ClientHeight() {
    RECT r = ClientRect();
    return r.bottom - r.top;
}

void TControl::SetAlign(TAlign align) {
    if (align == FAlign) return;
    FAlign = align;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (!FParent) return;
    // While the parent places its children their requests are dropped, being caused by the layout
    // itself. While it makes their windows, a request is remembered and answered by one more pass.
    if (!FParent->FAligning) {
        FParent->Realign();
    } else if (FParent->FCreatingInLayout) {
        FParent->FAlignAgain = true;
    }
}

void TControl::Realign() { AlignControls(); }

// Each call needs an EndAlignBatch. Until the outermost one ends, layouts are collected, each
// control once, instead of run.
void TControl::BeginAlignBatch() { ++GAlignBatch; }
bool TControl::AlignBatchOpen() { return GAlignBatch > 0; }

void TControl::EndAlignBatch() {
    if (GAlignBatch == 0 || --GAlignBatch > 0) return;
    std::vector<TControl*> pending;
    // Taken out of the shared list, so that the loop below walks over a vector nothing else
    // changes.
    pending.swap(GAlignPending);
    auto depth = [](TControl* c) {
        int d = 0;
        for (TControl* p = c->Parent(); p; p = p->Parent()) ++d;
        return d;
    };
    // Outer controls first: their layout sets the size in which the inner ones then lay out their
    // own children.
    std::stable_sort(pending.begin(), pending.end(), [&](TControl* a, TControl* b) { return depth(a) < depth(b); });
    for (TControl* c : pending) c->AlignControls();
}

void TControl::AlignControls() {
    // Without a window there is no client area to divide; CreateWnd calls this again once there is
    // one. The second check stops the calls that SetBounds on a child leads back here.
    if (!FHandle || FAligning) return;
    if (GAlignBatch > 0) {
        if (std::find(GAlignPending.begin(), GAlignPending.end(), this) == GAlignPending.end())
            GAlignPending.push_back(this);
        return;
    }
    FAligning = true;
    RECT r;
    GetClientRect(FHandle, &r);
    AdjustClientRect(r);
    // Top and bottom come first and get the full width, left and right share the height between
    // them, and the client area is what remains. In 200 by 100, with a top of 20 and a left of 50,
    // the client child gets 150 by 80 at (50, 20).
    static const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
    for (TAlign a : order) {
        for (TControl* c : FControls) {
            if (c->FAlign != a || !c->FVisible) continue;
            // Children that need more than there is can push the edges past each other; the size
            // then stops at zero.
            int w = std::max<int>(0, r.right - r.left), h = std::max<int>(0, r.bottom - r.top);
            switch (a) {
                case TAlign::alTop:
                    c->SetBounds(r.left, r.top, w, c->FHeight);
                    // Read after SetBounds, which may have raised the height to the minimum.
                    // Children of the same alignment stack in the order of FControls.
                    r.top += c->FHeight;
                    break;
                case TAlign::alBottom:
                    c->SetBounds(r.left, r.bottom - c->FHeight, w, c->FHeight);
                    r.bottom -= c->FHeight;
                    break;
                case TAlign::alLeft:
                    c->SetBounds(r.left, r.top, c->FWidth, h);
                    r.left += c->FWidth;
                    break;
                case TAlign::alRight:
                    c->SetBounds(r.right - c->FWidth, r.top, c->FWidth, h);
                    r.right -= c->FWidth;
                    break;
                default:
                    // The rectangle is not reduced here, so several client-aligned children would
                    // all cover the same area.
                    c->SetBounds(r.left, r.top, w, h);
                    break;
            }
        }
    }
    FRemainder = r;
    // Children without windows yet are made after the layout, in their places: moving a window
    // once made costs a round trip to the window manager, and more for its own children.
    FCreatingInLayout = true;
    FAlignAgain = false;
    ChildrenCreate();
    FCreatingInLayout = false;
    // Cleared before the repeat below, which would otherwise return at once.
    FAligning = false;
    if (FAlignAgain) {
        FAlignAgain = false;
        AlignControls();
    }
}

// ---- visibility, state, text

void TControl::SetVisible(bool visible) {
    if (visible == FVisible) return;
    FVisible = visible;
    if (FParentDrawn) {
        InvalidateInParent(BoundsRect());
    } else if (FHandle) {
        // Shows the window without activating it, so the focus stays where it is.
        ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
    } else if (visible && FParent && FParent->FHandle) {
        // A child hidden when its parent's window was made gets its own now.
        CreateWnd();
    }
    // Hidden children take no room in the layout, so both showing and hiding move the siblings.
    RequestAlign();
}

// Asks upwards, so a visible control on a hidden parent is not showing; the topmost one also needs
// a window that is visible.
bool TControl::Showing() const {
    if (!FVisible) return false;
    if (FParent) return FParent->Showing();
    return FHandle && IsWindowVisible(FHandle);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    if (FHandle) {
        EnableWindow(FHandle, enabled);
        InvalidateRect(FHandle, nullptr, TRUE);
    }
    if (FParentDrawn) Invalidate();
}

void TControl::SetCaption(const std::wstring& text) {
    FCaption = text;
    if (FHandle) {
        SetWindowTextW(FHandle, text.c_str());
        // A native control redraws its text by itself; one painted by us has to be told.
        if (FSelfPainted) InvalidateRect(FHandle, nullptr, TRUE);
    }
    if (FParentDrawn) Invalidate();
}

void TControl::SetHelpContext(int id) {
    FHelpContext = id;
    if (FHandle) SetWindowContextHelpId(FHandle, static_cast<DWORD>(id));
}

// The place among the siblings, from 0; -1 without a parent.
int TControl::TabOrder() const {
    if (!FParent) return -1;
    const auto& list = FParent->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the control has been taken out: in a list of four, an order of 9 finds three
    // left and becomes 3, the last place.
    const size_t at = static_cast<size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    // Remembered, so that the order is applied again when this parent or one of its children gets
    // a window later.
    FParent->FTabReordered = true;
    FParent->ApplyTabOrder();
}

void TControl::ApplyTabOrder() {
    // Tab and Shift+Tab follow the windows' order among their siblings.
    if (!FHandle) return;
    HWND after = HWND_TOP;
    for (TControl* c : FTabList) {
        if (!c->FHandle) continue;
        SetWindowPos(c->FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        // Each window goes right behind the one before it, which turns the list into the windows'
        // own order. Controls without a window are left out of the chain.
        after = c->FHandle;
    }
}

void TControl::SetTabStop(bool value) {
    FTabStop = value;
    if (FHandle) {
        LONG_PTR s = GetWindowLongPtrW(FHandle, GWL_STYLE);
        // Changes the living window; one made later gets the style from FTabStop in CreateWnd.
        SetWindowLongPtrW(FHandle, GWL_STYLE, value ? (s | WS_TABSTOP) : (s & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
}

// Every ancestor has to be visible and enabled too, since the focus cannot rest inside a hidden or
// disabled one.
bool TControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

void TControl::SetFocus() {
    // Handle makes the window if need be. FHandle is checked as well, because for a control drawn
    // by its parent Handle gives the parent's window, which must not get the focus in its place.
    if (Handle() && FHandle) ::SetFocus(FHandle);
}

bool TControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TControl::Invalidate() {
    if (FParentDrawn) InvalidateInParent(BoundsRect());
    else if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TControl::Update() {
    // There is no window to update, so the parent paints what is waiting, this control included.
    if (FParentDrawn) FParent->Update();
    else if (FHandle) UpdateWindow(FHandle);
}

void TControl::Repaint() {
    if (FParentDrawn) {
        Invalidate();
        Update();
    } else if (FHandle) {
        // Erases and paints at once, child windows included, where Invalidate merely marks the
        // area for the next WM_PAINT.
        RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

TControl* ActiveControl() {
    // Climbs from the focused window, because the focus may be in an inner window of a native
    // control, such as the edit field of a combo box, which has no object of its own.
    for (HWND w = GetFocus(); w; w = GetParent(w))
        if (TControl* c = TControl::FromHandle(w)) return c;
    return nullptr;
}
