/*
 * Cuts a folder to the width of its label and keeps the uncut folder as the label's hint. ShowPath
 * sets the caption and passes the hint to SetHint, which records it in FHints and has UpdateTool
 * bring the native tooltip in line. HintOf answers from FHints, so a hint can be read and copied
 * even when no tooltip could be made.
 */
#include "dialogs/ZANT_unit_PathHints.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <commctrl.h>

#include <algorithm>

TPathHints::~TPathHints() {
    if (FToolTip) DestroyWindow(FToolTip);
}

void TPathHints::ShowPath(TLabel& label, const std::wstring& root, int32_t pairs, const std::wstring& prefix,
                          const std::wstring& reserve) {
    if (pairs > 1) {
        label.SetCaption(FormatLang(Lang(TLang::fmtStats_Pairs), {FormatThousands(static_cast<uint32_t>(pairs))}));
        SetHint(label, {});
        return;
    }
    const TFont& font = label.Font();
    // A label 200 wide with a reserve measuring 12 leaves 188 for the root. The prefix is not
    // measured, so the reserve has to cover it.
    const int room = label.Width() - (reserve.empty() ? 0 : TextWidthIn(font, reserve));
    const std::wstring shown = ShortenPathSmart(root, [&](const std::wstring& t) { return TextWidthIn(font, t); }, room);
    label.SetCaption(prefix + shown);
    // A root that fits clears the hint left by an earlier, longer one.
    SetHint(label, shown == root ? std::wstring() : root);
}

std::wstring TPathHints::HintOf(const TControl& control) const {
    for (const auto& [c, hint] : FHints)
        if (c == &control) return hint;
    return {};
}

void TPathHints::SetHint(TControl& control, const std::wstring& hint) {
    // Controls are matched by address, and an entry stays when its hint is emptied, so a control
    // has one entry however often it is refreshed.
    auto it = std::find_if(FHints.begin(), FHints.end(), [&](const auto& h) { return h.first == &control; });
    const bool known = it != FHints.end();
    if (known) it->second = hint;
    else FHints.emplace_back(&control, hint);
    UpdateTool(control, hint, known);
}

void TPathHints::UpdateTool(TControl& control, const std::wstring& hint, bool known) {
    TControl* parent = control.Parent();
    if (!parent || !control.Handle()) return;
    if (!FToolTip) {
        TForm* form = control.ParentForm();
        FToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   form ? form->Handle() : nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!FToolTip) return;
        SendMessageW(FToolTip, TTM_SETMAXTIPWIDTH, 0, 1000);
    }
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent->Handle();
    ti.uId = reinterpret_cast<UINT_PTR>(control.Handle());
    ti.lpszText = const_cast<wchar_t*>(hint.c_str());
    // A text is changed by removing the tool and adding it again. The earlier hint may have been
    // empty, in which case there is no tool and the removal does nothing.
    if (known) SendMessageW(FToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (!hint.empty()) SendMessageW(FToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}
