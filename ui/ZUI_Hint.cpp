/*
 * Two kinds of tooltip, and the application-wide hint text. A TControlHint owns a tip window and
 * is given each new text by Show, which builds a new window when the control differs or the old
 * window is gone. Control hints instead share GControlTip: entering a control registers it as the
 * tip's tool, leaving removes the tool, and a change of text updates it in place. Those steps also
 * pass the text to SetApplicationHint, which reports real changes only.
 */
#include "ui/ZUI_Hint.h"

#include "ui/ZUI_Control.h"

#include <commctrl.h>

TControlHint::~TControlHint() {
    // Windows destroys an owned window along with its owner, so the handle may already be stale
    // here.
    if (FTip && IsWindow(FTip)) DestroyWindow(FTip);
}

void TControlHint::Show(HWND owner, HWND control, const std::wstring& text, int maxWidth) {
    FText = text;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    if (!FTip || !IsWindow(FTip) || FControl != control) {
        if (FTip && IsWindow(FTip)) DestroyWindow(FTip);
        FTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        FControl = control;
        if (!FTip) return;
        // With TTF_SUBCLASS the tip watches the control's mouse messages by itself. The tool
        // starts with an empty text; the real one is set below, on the same path as for later
        // calls.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(FTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        if (maxWidth > 0) SendMessageW(FTip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
        tool.uFlags = 0;
    }
    SendMessageW(FTip, TTM_POP, 0, 0);
    tool.lpszText = const_cast<wchar_t*>(FText.c_str());
    SendMessageW(FTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(FTip, TTM_ACTIVATE, FText.empty() ? FALSE : TRUE, 0);
}

void TControlHint::Clear() {
    FText.clear();
    if (FTip && IsWindow(FTip)) SendMessageW(FTip, TTM_ACTIVATE, FALSE, 0);
}

namespace {

std::wstring GApplicationHint;

}  // namespace

std::function<void(const std::wstring& hint)> OnApplicationHint;

void SetApplicationHint(const std::wstring& hint) {
    if (hint == GApplicationHint) return;
    // Stored before the callback, so a handler that asks ApplicationHint() gets the new text.
    GApplicationHint = hint;
    if (OnApplicationHint) OnApplicationHint(hint);
}

const std::wstring& ApplicationHint() { return GApplicationHint; }

namespace {

// The tip window is kept from one control to the next; Control is null while no hint is current.
struct TControlTip {
    HWND Tip = nullptr;
    HWND Owner = nullptr;
    HWND Window = nullptr;  // the window of the tool: the control's, or its parent's for one without
    const TControl* Control = nullptr;
    std::wstring Text;
} GControlTip;

constexpr UINT_PTR KControlTool = 1;

// Holds just what identifies the tool, its window and id. Call it while GControlTip.Window still
// names the tool's window, or the message will not find the tool.
TTTOOLINFOW ControlTool() {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GControlTip.Window;
    tool.uId = KControlTool;
    return tool;
}

}  // namespace

void EnterControlHint(TControl& control) {
    // Done before the test for an empty text, so moving to a control without a hint still ends the
    // old one.
    if (GControlTip.Control && GControlTip.Control != &control) LeaveControlHint(*GControlTip.Control);
    const std::wstring& text = control.Hint();
    if (text.empty()) return;
    HWND window = control.Handle();
    if (!window) return;
    HWND owner = GetAncestor(window, GA_ROOT);
    TControlTip& t = GControlTip;
    if (!t.Tip || !IsWindow(t.Tip) || t.Owner != owner) {
        if (t.Tip && IsWindow(t.Tip)) DestroyWindow(t.Tip);
        t.Tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        t.Owner = owner;
        if (!t.Tip) return;
        // Hints of more than one line keep their line ends.
        SendMessageW(t.Tip, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    t.Control = &control;
    t.Window = window;
    t.Text = text;
    TTTOOLINFOW tool = ControlTool();
    tool.uFlags = TTF_SUBCLASS;
    if (control.ParentDrawn()) {
        // Drawn by the nearest parent with a window: the place in that window's client area.
        tool.rect = control.BoundsRect();
        // Bounds starting at 10,5 inside a parent-drawn parent at 100,40 become 110,45. The loop
        // stops at the first parent with a window, whose own position must not be added.
        for (const TControl* p = control.Parent(); p && p->ParentDrawn(); p = p->Parent())
            OffsetRect(&tool.rect, p->Left(), p->Top());
    } else {
        GetClientRect(window, &tool.rect);
    }
    tool.lpszText = t.Text.data();
    SendMessageW(t.Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The tip learns of the moves after this one by itself; this one starts its wait.
    MSG move{};
    move.hwnd = window;
    move.message = WM_MOUSEMOVE;
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    move.lParam = MAKELPARAM(at.x, at.y);
    SendMessageW(t.Tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    SetApplicationHint(text);
}

void LeaveControlHint(const TControl& control) {
    TControlTip& t = GControlTip;
    // A late leave for an earlier control must not wipe the hint of the one entered since.
    if (t.Control != &control) return;
    if (t.Tip && IsWindow(t.Tip)) {
        TTTOOLINFOW tool = ControlTool();
        SendMessageW(t.Tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    t.Control = nullptr;
    t.Window = nullptr;
    t.Text.clear();
    SetApplicationHint(L"");
}

void ControlHintChanged(TControl& control) {
    TControlTip& t = GControlTip;
    if (t.Control != &control) {
        EnterControlHint(control);
        return;
    }
    if (control.Hint().empty()) {
        LeaveControlHint(control);
        return;
    }
    t.Text = control.Hint();
    TTTOOLINFOW tool = ControlTool();
    tool.lpszText = t.Text.data();
    if (t.Tip && IsWindow(t.Tip)) SendMessageW(t.Tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SetApplicationHint(t.Text);
}

// The window outlives LeaveControlHint, so a handle here does not mean that a hint is current.
HWND ControlHintWindow() { return GControlTip.Tip; }
