#include "ui/ZUI_Hint.h"

#include <commctrl.h>

TControlHint::~TControlHint() {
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
    GApplicationHint = hint;
    if (OnApplicationHint) OnApplicationHint(hint);
}

const std::wstring& ApplicationHint() { return GApplicationHint; }
