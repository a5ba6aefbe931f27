/*
 * Registers the windows of controls as tools of one native tooltip window, which then watches the
 * mouse over them by itself. Set makes that window when the first text arrives, then adds, updates
 * or removes the control's tool. Get reads the text back from the tooltip, since no copy is kept
 * here.
 */
#include "dialogs/ZANT_unit_Hints.h"

#include <commctrl.h>

#include <vector>

namespace {

// The tooltip finds a tool by hwnd and uId together, so Set and Get both build the pair here.
TTTOOLINFOW ToolOf(HWND wnd) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(wnd);
    ti.uId = reinterpret_cast<UINT_PTR>(wnd);
    return ti;
}

}  // namespace

THints::~THints() {
    if (FTip && IsWindow(FTip)) DestroyWindow(FTip);
}

void THints::Set(TControl& control, const std::wstring& text) {
    if (text.empty() && !FTip) return;
    HWND wnd = control.Handle();
    if (!wnd) return;
    // Windows destroys an owned window with its owner. A stale handle leads to a new tooltip,
    // which knows no tools yet.
    if (!FTip || !IsWindow(FTip)) {
        FTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetAncestor(wnd, GA_ROOT),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!FTip) return;
        // Long paths wrap instead of running off the screen.
        SendMessageW(FTip, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    TTTOOLINFOW ti = ToolOf(wnd);
    const bool known = SendMessageW(FTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != FALSE;
    // The query fills the structure for a known tool, so it is built afresh.
    ti = ToolOf(wnd);
    if (text.empty()) {
        if (known) SendMessageW(FTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    std::wstring copy = text;  // the tooltip keeps its own copy
    ti.lpszText = copy.data();
    SendMessageW(FTip, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::wstring THints::Get(TControl& control) const {
    if (!FTip || !IsWindow(FTip) || !control.HandleAllocated()) return {};
    TTTOOLINFOW ti = ToolOf(control.Handle());
    if (!SendMessageW(FTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return {};
    std::vector<wchar_t> buffer(4096, L'\0');
    ti = ToolOf(control.Handle());
    ti.lpszText = buffer.data();
    SendMessageW(FTip, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&ti));
    return buffer.data();
}
