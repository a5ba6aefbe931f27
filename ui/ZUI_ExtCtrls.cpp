/*
 * Wraps small native controls and two shell or system services in objects that keep their own copy
 * of the settings. The progress bar and combo box can be set up before their window exists:
 * setters store the value, send it on if there is a window, and CreateWnd replays the stored
 * values into a new one. The image and bevel have no native counterpart and draw themselves in
 * Paint. Timers find their object through a shared map from timer id to TTimer, and the tray icon
 * uses the flags of its stored data as the sign that it is shown.
 */
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <map>

TImage::TImage(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 32, 32);
}

void TImage::SetIcon(HICON icon) {
    FIcon = icon;
    Invalidate();
}

void TImage::PictureChanged() {
    // An empty picture has no size to take, so the control keeps its bounds.
    if (AutoSize && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    Invalidate();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value) {
    FCenter = value;
    Invalidate();
}

void TImage::Paint(HDC dc) {
    // The icon wins over the picture, which is drawn when no icon is set.
    if (FIcon) {
        DrawIconEx(dc, 0, 0, FIcon, Width(), Height(), 0, nullptr, DI_NORMAL);
        return;
    }
    if (FPicture.Empty()) return;
    RECT c{0, 0, ClientWidth(), ClientHeight()};
    RECT r{0, 0, FPicture.Width(), FPicture.Height()};
    if (FStretch) {
        r = c;
    } else if (FCenter) {
        // A picture 32 wide in a client area 100 wide moves right by 34. One 132 wide gets -16, so
        // it is cropped equally on both sides.
        OffsetRect(&r, (c.right - r.right) / 2, (c.bottom - r.bottom) / 2);
    }
    FPicture.Draw(dc, r);
}

TBevel::TBevel(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 50, 2);
}

void TBevel::SetShape(TBevelShape shape) {
    FShape = shape;
    Invalidate();
}

void TBevel::Paint(HDC dc) {
    RECT r = ClientRect();
    // bsBox and bsFrame both use the four sides; they differ in the edge drawn below, sunken for
    // the box and etched for the frame.
    UINT sides = FShape == TBevelShape::bsTopLine      ? BF_TOP
                 : FShape == TBevelShape::bsBottomLine ? BF_BOTTOM
                                                       : BF_RECT;
    DrawEdge(dc, &r, FShape == TBevelShape::bsBox ? BDR_SUNKENOUTER : EDGE_ETCHED, sides);
}

TProgressBar::TProgressBar(TControl* parent) : TControl(parent) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& p) {
    p.ClassName = PROGRESS_CLASSW;
    p.Style = WS_CLIPSIBLINGS | PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
    TControl::CreateWnd();
    // A new native bar knows none of the values, so forgetting what was sent makes Apply() send
    // both range and position.
    FSent = false;
    Apply();
}

void TProgressBar::Apply() {
    if (!HandleAllocated()) return;
    const bool range = !FSent || FSentMin != FMin || FSentMax != FMax;
    // A new range may have moved the native position: it is given again.
    if (range) SendMessageW(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    if (range || FSentPosition != FPosition) SendMessageW(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
    FSent = true;
    FSentMin = FMin;
    FSentMax = FMax;
    FSentPosition = FPosition;
}

void TProgressBar::SetMin(int32_t value) {
    FMin = value;
    // Raising the minimum past the maximum takes the maximum along: from 0..100, SetMin(150) gives
    // 150..150 and position 150. This must come before the clamp, because std::clamp needs its low
    // bound not above its high one.
    FMax = std::max(FMax, FMin);
    FPosition = std::clamp(FPosition, FMin, FMax);
    Apply();
}

void TProgressBar::SetMax(int32_t value) {
    FMax = value;
    // The mirror of SetMin: from 0..100, SetMax(-5) pulls the minimum down too and gives -5..-5,
    // so the clamp again has ordered bounds.
    FMin = std::min(FMin, FMax);
    FPosition = std::clamp(FPosition, FMin, FMax);
    Apply();
}

void TProgressBar::SetPosition(int32_t value) {
    FPosition = std::clamp(value, FMin, FMax);
    Apply();
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TControl* parent, TComboBoxStyle style) : TControl(parent), FStyle(style) {
    SetTabStop(true);
    if (FStyle == TComboBoxStyle::csDropDown) {
        // The typed text stands on the window colour, as in an edit.
        SetColor(clWindow);
        SetBounds(0, 0, 185, 200);
    } else {
        SetBounds(0, 0, 145, 200);
    }
}

void TComboBox::CreateParams(TCreateParams& p) {
    p.ClassName = L"COMBOBOX";
    p.Style = WS_CLIPSIBLINGS | WS_VSCROLL | CBS_HASSTRINGS | (FOwnerDraw ? CBS_OWNERDRAWFIXED : 0) |
              (FStyle == TComboBoxStyle::csDropDown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
}

void TComboBox::CreateWnd() {
    const std::wstring text = TControl::Caption();
    TControl::CreateWnd();
    if (!FHandle) return;
    Fill();
    // The text goes in after Fill(), because CB_RESETCONTENT and a selection of -1 both clear the
    // edit.
    if (FStyle == TComboBoxStyle::csDropDown) SetWindowTextW(FHandle, text.c_str());
    // Zero in these three settings means not set, and the control keeps its own default.
    if (FDroppedWidth > 0) SendMessageW(FHandle, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDroppedWidth), 0);
    if (FItemHeight > 0) SendMessageW(FHandle, CB_SETITEMHEIGHT, 0, FItemHeight);
    if (FDropDownCount > 0) SendMessageW(FHandle, CB_SETMINVISIBLE, static_cast<WPARAM>(FDropDownCount), 0);
}

std::wstring TComboBox::Caption() const {
    if (!FHandle || FStyle != TComboBoxStyle::csDropDown) return TControl::Caption();
    // The reported length may be larger than the real text, so the string is cut to the count that
    // GetWindowTextW returns. The extra character makes room for the null.
    int n = GetWindowTextLengthW(FHandle);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(FHandle, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void TComboBox::Fill() {
    if (!FHandle) return;
    SendMessageW(FHandle, CB_RESETCONTENT, 0, 0);
    for (auto& s : FItems) SendMessageW(FHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // An index of -1 means no selection to CB_SETCURSEL.
    SendMessageW(FHandle, CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TComboBox::SetItems(const std::vector<std::wstring>& items) {
    const bool typed = FStyle == TComboBoxStyle::csDropDown;
    // Saved before Fill() empties the edit, and put back after it.
    const std::wstring text = typed ? Caption() : std::wstring();
    FItems = items;
    // A drop-down list keeps its index while it still fits: with three new items, 2 stays and 3
    // becomes -1.
    if (typed || FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
    Fill();
    if (typed && FHandle) SetWindowTextW(FHandle, text.c_str());
}

int TComboBox::ItemIndex() const {
    // With a window the native selection counts; CB_ERR is -1, the same value FItemIndex uses for
    // no choice.
    if (FHandle) return static_cast<int>(SendMessageW(FHandle, CB_GETCURSEL, 0, 0));
    return FItemIndex;
}

void TComboBox::SetItemIndex(int index) {
    FItemIndex = index;
    // CB_SETCURSEL raises no CBN_SELCHANGE, so choosing an item from code does not call OnChange.
    if (FHandle) SendMessageW(FHandle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::SetOwnerDraw(bool value) {
    if (value == FOwnerDraw) return;
    // Owner drawing is a creation style, so the window has to be made again. Its selection is
    // saved first, because Fill() selects FItemIndex in the new one.
    FItemIndex = ItemIndex();
    FOwnerDraw = value;
    RecreateWnd();
}

void TComboBox::SetDroppedWidth(int width) {
    FDroppedWidth = width;
    if (FHandle) SendMessageW(FHandle, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void TComboBox::SetDropDownCount(int count) {
    FDropDownCount = count;
    if (FHandle && count > 0) SendMessageW(FHandle, CB_SETMINVISIBLE, static_cast<WPARAM>(count), 0);
}

void TComboBox::SetItemHeight(int height) {
    FItemHeight = height;
    // Item 0 stands for the list's items here; -1 would address the field of the closed box. An
    // equal height is not sent again.
    if (FHandle && height > 0 && SendMessageW(FHandle, CB_GETITEMHEIGHT, 0, 0) != height)
        SendMessageW(FHandle, CB_SETITEMHEIGHT, 0, height);
}

void TComboBox::DropDown() {
    if (FHandle) SendMessageW(FHandle, CB_SHOWDROPDOWN, TRUE, 0);
}

int TComboBox::BoxHeight() {
    if (FHandle) {
        RECT r{};
        GetWindowRect(FHandle, &r);
        return r.bottom - r.top;
    }
    // Without its window the box is known from its font: the system's combo box is the font's
    // cell height and a fixed frame. Making the window to ask it made whole hidden panels early.
    TMeasureDC dc;
    TSelect font(dc, Font().Handle());
    TEXTMETRICW tm{};
    // With a cell height of 15 the result below is 23; 21 is the fallback when the font cannot be
    // measured.
    if (!GetTextMetricsW(dc, &tm)) return 21;
    return tm.tmHeight + 8;
}

LRESULT TComboBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case CN_COMMAND:
            if (HIWORD(wp) == CBN_SELCHANGE) {
                FItemIndex = ItemIndex();
                // The box puts the chosen entry into its edit only after this notification: the
                // handler would read the text that stood there before. It gets the chosen one.
                if (FStyle == TComboBoxStyle::csDropDown && FItemIndex >= 0) {
                    const LRESULT length = SendMessageW(FHandle, CB_GETLBTEXTLEN, static_cast<WPARAM>(FItemIndex), 0);
                    // CB_ERR is negative and means there is no such entry; the edit is then left
                    // alone.
                    if (length >= 0) {
                        // CB_GETLBTEXT also writes a null, hence the extra character. The resize
                        // then drops it, and a CB_ERR result is raised to 0, giving an empty text.
                        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                        text.resize(static_cast<size_t>(std::max<LRESULT>(
                            0, SendMessageW(FHandle, CB_GETLBTEXT, static_cast<WPARAM>(FItemIndex),
                                            reinterpret_cast<LPARAM>(text.data())))));
                        // While this is set, CBN_EDITCHANGE does not call OnChange; the call after
                        // this block reports the choice.
                        FSettingChosen = true;
                        SetWindowTextW(FHandle, text.c_str());
                        FSettingChosen = false;
                    }
                }
                if (OnChange) OnChange();
            } else if (HIWORD(wp) == CBN_EDITCHANGE) {
                if (OnChange && !FSettingChosen) OnChange();
            }
            return 0;
        case CN_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (OnDrawItem) {
                // The system may send an itemID of -1 for an empty box, so a handler must check
                // its index before using it.
                OnDrawItem(static_cast<int>(di->itemID), di->hDC, di->rcItem, di->itemState);
            } else {
                bool sel = di->itemState & ODS_SELECTED;
                FillRect(di->hDC, &di->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
                // itemID is unsigned: -1 becomes the largest UINT and fails this test, leaving
                // just the background painted.
                if (di->itemID < FItems.size()) {
                    SetBkMode(di->hDC, TRANSPARENT);
                    SetTextColor(di->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                    RECT r = di->rcItem;
                    r.left += 2;
                    DrawTextW(di->hDC, FItems[di->itemID].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                }
            }
            return TRUE;
        }
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TTimer

namespace {
// The timer callback receives an id and no object, so this map leads back to the TTimer. As a
// local static it is built on first use, whatever the order of other static objects.
std::map<UINT_PTR, TTimer*>& Timers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
}  // namespace

// Stops the timer and takes the object out of the map, so a late callback cannot reach it after
// destruction.
TTimer::~TTimer() { SetEnabled(false); }

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    // A tick already queued when its timer was killed finds no entry and is dropped.
    auto it = Timers().find(id);
    if (it != Timers().end() && it->second->OnTimer) it->second->OnTimer();
}

void TTimer::Restart() {
    // The old timer goes first, so there is at most one per object and a changed interval counts
    // from now. FId stays 0 when disabled, when the interval is 0 or when SetTimer fails.
    if (FId) {
        KillTimer(nullptr, FId);
        Timers().erase(FId);
        FId = 0;
    }
    if (FEnabled && FInterval > 0) {
        FId = SetTimer(nullptr, 0, FInterval, &TTimer::TimerProc);
        if (FId) Timers()[FId] = this;
    }
}

void TTimer::SetInterval(UINT ms) {
    FInterval = ms;
    Restart();
}

void TTimer::SetEnabled(bool value) {
    // Enabling again is not skipped if no timer is running, for example after SetTimer failed:
    // FEnabled is true but FId is 0, so Restart() tries once more.
    if (value == FEnabled && (FId != 0) == value) return;
    FEnabled = value;
    Restart();
}

// ---------------------------------------------------------------- TTrayIcon

TTrayIcon::TShellNotifyFn TTrayIcon::ShellNotify = Shell_NotifyIconW;

TTrayIcon::TTrayIcon() {
    FData.cbSize = sizeof FData;
    FLast.cbSize = sizeof FLast;
}

TTrayIcon::~TTrayIcon() { Delete(); }

bool TTrayIcon::Add(HWND wnd, UINT id, UINT callbackMessage, HICON icon, const std::wstring& tip) {
    // While the icon is shown the new arguments are not applied; changing icon or tip takes a
    // Delete() first.
    if (Shown()) return true;
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = wnd;
    d.uID = id;
    d.uCallbackMessage = callbackMessage;
    d.hIcon = icon;
    // A longer tip is cut to fit szTip with its null.
    lstrcpynW(d.szTip, tip.c_str(), static_cast<int>(std::size(d.szTip)));
    d.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
    FLast = d;
    if (!ShellNotify(NIM_ADD, &d)) return false;
    // Stored after the shell accepted, so a refused icon leaves uFlags at 0 and Shown() false.
    FData = d;
    return true;
}

bool TTrayIcon::Readd() {
    if (!Shown()) return false;
    NOTIFYICONDATAW d = FData;
    FData.uFlags = 0;
    if (ShellNotify(NIM_ADD, &d)) {
        FData = d;
        return true;
    }
    return false;
}

void TTrayIcon::Delete() {
    if (!Shown()) return;
    ShellNotify(NIM_DELETE, &FData);
    // Zeroed flags make Shown() false, so a second Delete(), as from the destructor, does nothing.
    FData = NOTIFYICONDATAW{};
    FData.cbSize = sizeof FData;
}
