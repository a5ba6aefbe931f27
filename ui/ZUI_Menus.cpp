#include "ui/ZUI_Menus.h"

namespace {

std::wstring KeyName(WORD key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::wstring(1, static_cast<wchar_t>(key));
    if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
    switch (key) {
        case VK_BACK: return L"BkSp";
        case VK_TAB: return L"Tab";
        case VK_ESCAPE: return L"Esc";
        case VK_RETURN: return L"Enter";
        case VK_SPACE: return L"Space";
        case VK_PRIOR: return L"PgUp";
        case VK_NEXT: return L"PgDn";
        case VK_END: return L"End";
        case VK_HOME: return L"Home";
        case VK_LEFT: return L"Left";
        case VK_UP: return L"Up";
        case VK_RIGHT: return L"Right";
        case VK_DOWN: return L"Down";
        case VK_INSERT: return L"Ins";
        case VK_DELETE: return L"Del";
        default: break;
    }
    // Punctuation and the number pad: the keyboard layout's own name.
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    wchar_t name[64] = {};
    if (scan && GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) > 0) return name;
    return std::wstring();
}

}  // namespace

std::wstring ShortCutToText(TShortCut shortCut) {
    std::wstring key = KeyName(shortCut & 0xFF);
    if (key.empty()) return key;
    std::wstring text;
    if (shortCut & scShift) text += L"Shift+";
    if (shortCut & scCtrl) text += L"Ctrl+";
    if (shortCut & scAlt) text += L"Alt+";
    return text + key;
}

TMenuItem& TMenuItem::Add() {
    FItems.push_back(std::make_unique<TMenuItem>());
    FItems.back()->FParent = this;
    return *FItems.back();
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent) item = item->FParent;
    return item->FMenu;
}
