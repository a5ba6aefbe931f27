#include "ui/ZUI_Menus.h"

#include "ui/ZUI_Actions.h"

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

TMenuItem& TMenuItem::Add(TAction& action) {
    TMenuItem& item = Add();
    item.SetAction(&action);
    item.CopyFromAction();
    return item;
}

TMenuItem& TMenuItem::AddLine() {
    TMenuItem& item = Add();
    item.SetCaption(L"-");
    return item;
}

void TMenuItem::Clear() { FItems.clear(); }

TMenuItem* TMenuItem::Find(const std::wstring& name) {
    if (Name == name) return this;
    for (auto& child : FItems)
        if (TMenuItem* found = child->Find(name)) return found;
    return nullptr;
}

void TMenuItem::CopyFromAction() {
    if (!FAction) return;
    FCaption = FAction->Caption();
    FShortCut = FAction->ShortCut();
    FImageIndex = FAction->ImageIndex();
    FEnabled = FAction->Enabled();
    FChecked = FAction->Checked();
    FVisible = FAction->Visible();
}

void TMenuItem::Click() {
    if (FAction) {
        FAction->Update();
        FAction->Execute();
    } else if (OnClick) {
        OnClick();
    }
}

std::function<TMenuItem*(TPopupMenu& menu)> TPopupMenu::ChooseForTest;

TPopupMenu::~TPopupMenu() {
    if (FNative) DestroyMenu(FNative);
}

HMENU TPopupMenu::BuildLevel(TMenuItem& parent) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Item(i);
        item.CopyFromAction();
        if (!item.Visible()) continue;
        if (item.IsLine()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = item.Caption();
        std::wstring key = ShortCutToText(item.ShortCut());
        if (!key.empty()) text += L"\t" + key;
        UINT flags = MF_STRING | (item.Enabled() ? 0 : MF_GRAYED) | (item.Checked() ? MF_CHECKED : 0);
        if (item.Count() > 0) {
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildLevel(item)), text.c_str());
        } else {
            UINT id = FNextCommand++;
            FCommands[id] = &item;
            AppendMenuW(menu, flags, id, text.c_str());
            if (item.Checked() && item.RadioItem()) CheckMenuRadioItem(menu, id, id, id, MF_BYCOMMAND);
        }
    }
    return menu;
}

HMENU TPopupMenu::BuildNative() {
    if (FNative) DestroyMenu(FNative);
    FCommands.clear();
    FNextCommand = 1;
    FNative = BuildLevel(Items());
    return FNative;
}

TMenuItem* TPopupMenu::ItemOfCommand(UINT id) const {
    auto it = FCommands.find(id);
    return it == FCommands.end() ? nullptr : it->second;
}

TMenuItem* TPopupMenu::Popup(HWND owner, int x, int y, UINT flags) {
    if (OnPopup) OnPopup();
    HMENU menu = BuildNative();
    TMenuItem* chosen = nullptr;
    if (ChooseForTest) {
        chosen = ChooseForTest(*this);
    } else {
        // The owner must be the foreground window, or the menu does not close on a click elsewhere.
        if (owner) SetForegroundWindow(owner);
        UINT id = static_cast<UINT>(
            TrackPopupMenuEx(menu, flags | TPM_RETURNCMD | TPM_NONOTIFY, x, y, owner, nullptr));
        if (owner) PostMessageW(owner, WM_NULL, 0, 0);
        chosen = ItemOfCommand(id);
    }
    if (chosen && chosen->Enabled()) chosen->Click();
    return chosen;
}
