/*
 * Turns trees of menu items into native popup menus, shows them and runs what is chosen. A showing
 * first refreshes the items from their actions, then builds the native menu level by level, giving
 * visible leaves command ids and tying native items to their tree items through the item data. The
 * id that comes back from the system leads through the command map to the item to click. The free
 * functions at the end answer the messages a window gets while a menu is open. They share one set
 * of built items with the builder, and item data outside that set is ignored.
 */
#include "ui/ZUI_Menus.h"

#include "ui/ZUI_Graphics.h"

#include "ui/ZUI_Actions.h"
#include "ui/ZUI_Hint.h"

#include <algorithm>
#include <set>

namespace {

// Virtual key codes of letters and digits equal their character codes, so those need no table.
// Function keys are counted from VK_F1: VK_F5 - VK_F1 + 1 gives "F5".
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
    // GetKeyNameTextW expects the scan code in bits 16 to 23, as in the lParam of a key message. A
    // key without a name gives an empty string, which callers take as no shortcut.
    if (scan && GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) > 0) return name;
    return std::wstring();
}

// The items of every native menu built and not yet destroyed, each the item data of its native
// item: a menu message's item data is taken only when it is one of these.
std::set<const TMenuItem*>& BuiltItems() {
    // One set for all menus of the program. Nothing locks it, so building menus and answering
    // their messages belong on one thread.
    static std::set<const TMenuItem*> items;
    return items;
}

// The pointer is only compared with the set before it is known, never followed, so data of a
// foreign menu gives null.
TMenuItem* BuiltItem(ULONG_PTR data) {
    auto* item = reinterpret_cast<TMenuItem*>(data);
    return item && BuiltItems().count(item) ? item : nullptr;
}

// The menu font of the system, selected into a DC while the guard lives.
class TMenuFontIn {
public:
    explicit TMenuFontIn(HDC dc) : FDc(dc) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
            FFont = CreateFontIndirectW(&ncm.lfMenuFont);
        FOld = SelectObject(dc, FFont ? static_cast<HGDIOBJ>(FFont) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~TMenuFontIn() {
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a DC.
        SelectObject(FDc, FOld);
        if (FFont) DeleteObject(FFont);
    }
    TMenuFontIn(const TMenuFontIn&) = delete;
    TMenuFontIn& operator=(const TMenuFontIn&) = delete;

private:
    HDC FDc;
    HFONT FFont = nullptr;
    HGDIOBJ FOld = nullptr;
};

SIZE TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT | DT_SINGLELINE);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The letter after a single "&" of a caption, or 0.
wchar_t MnemonicOf(const std::wstring& caption) {
    // A doubled "&" is a literal one and both characters are skipped: "A && &B" gives B. The bound
    // i + 1 leaves a lone "&" at the end without a letter.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return caption[i + 1];
        ++i;
    }
    return 0;
}

// CharUpperW converts a single character when the pointer's high part is zero, and returns it in
// the same form.
wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(c)))); }

}  // namespace

// The low byte is the key and the high bits are modifiers: 0x404F is scCtrl with 0x4F, the letter
// O, so "Ctrl+O". Modifiers without a named key give an empty text.
std::wstring ShortCutToText(TShortCut shortCut) {
    std::wstring key = KeyName(shortCut & 0xFF);
    if (key.empty()) return key;
    std::wstring text;
    if (shortCut & scShift) text += L"Shift+";
    if (shortCut & scCtrl) text += L"Ctrl+";
    if (shortCut & scAlt) text += L"Alt+";
    return text + key;
}

// Children are held by pointer, so a returned reference stays valid when the vector grows later.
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

// Destroys the whole subtree, so references got from Add or Find below this item end here.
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
    FHint = FAction->Hint();
    // A nonzero shown key wins over the action's at every refresh.
    FShortCut = FShortCutShown ? FShortCutShown : FAction->ShortCut();
    FImageIndex = FAction->ImageIndex();
    FEnabled = FAction->Enabled();
    FChecked = FAction->Checked();
    FVisible = FAction->Visible();
}

// The result points into the item or its menu, so it lasts only as long as that handler is left in
// place.
const TMenuDrawEvent* TMenuItem::DrawHandler() const {
    if (OnAdvancedDrawItem) return &OnAdvancedDrawItem;
    TMenu* menu = GetParentMenu();
    return menu && menu->OnAdvancedDrawItem ? &menu->OnAdvancedDrawItem : nullptr;
}

const TMenuMeasureEvent* TMenuItem::MeasureHandler() const {
    if (OnMeasureItem) return &OnMeasureItem;
    TMenu* menu = GetParentMenu();
    return menu && menu->OnMeasureItem ? &menu->OnMeasureItem : nullptr;
}

void TMenuItem::Click() {
    // A bound action hides OnClick altogether.
    if (FAction) {
        FAction->Update();
        FAction->Execute();
    } else if (OnClick) {
        OnClick();
    }
}

std::function<TMenuItem*(TPopupMenu& menu)> TPopupMenu::ChooseForTest;

TPopupMenu::~TPopupMenu() {
    ForgetBuilt();
    if (FNative) DestroyMenu(FNative);
}

void TPopupMenu::ForgetBuilt() {
    for (TMenuItem* item : FBuilt) BuiltItems().erase(item);
    FBuilt.clear();
}

HMENU TPopupMenu::BuildLevel(TMenuItem& parent) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Item(i);
        // The refresh must come before the tests below, since visibility and caption may come from
        // the action.
        item.CopyFromAction();
        if (!item.Visible()) continue;
        if (item.IsLine()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = item.Caption();
        // The tab makes the system set the shortcut in its own right-hand column.
        std::wstring key = ShortCutToText(item.ShortCut());
        if (!key.empty()) text += L"\t" + key;
        UINT flags = MF_STRING | (item.Enabled() ? 0 : MF_GRAYED) | (item.Checked() ? MF_CHECKED : 0);
        // An owner-drawn item carries the item itself in place of its text; any other carries it
        // as its data.
        const bool drawn = item.DrawHandler() != nullptr;
        const wchar_t* data = text.c_str();
        if (drawn) {
            flags |= MF_OWNERDRAW;
            data = reinterpret_cast<const wchar_t*>(&item);
        }
        FBuilt.push_back(&item);
        BuiltItems().insert(&item);
        if (item.Count() > 0) {
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildLevel(item)), data);
        } else {
            // Ids run across all levels, so one map serves the submenus too. An item that opens a
            // submenu gets none.
            UINT id = FNextCommand++;
            FCommands[id] = &item;
            AppendMenuW(menu, flags, id, data);
            // The range covers this one id, so the bullet is set without unchecking neighbours.
            if (item.Checked() && item.RadioItem()) CheckMenuRadioItem(menu, id, id, id, MF_BYCOMMAND);
        }
        if (!drawn) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA;
            info.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
            // Addressed by position, as the last item appended, because a submenu's item has no
            // command id.
            SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
        }
    }
    return menu;
}

// Old items leave the shared set before their native menu goes. DestroyMenu frees the submenus
// along with it. Ids restart at 1, since 0 is what the system returns when nothing was chosen.
HMENU TPopupMenu::BuildNative() {
    ForgetBuilt();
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
    FPopupPoint = POINT{x, y};
    // Runs before the build, so that items the handler adds or changes appear in this showing.
    if (OnPopup) OnPopup();
    HMENU menu = BuildNative();
    TMenuItem* chosen = nullptr;
    if (ChooseForTest) {
        chosen = ChooseForTest(*this);
    } else {
        // The owner must be the foreground window, or the menu does not close on a click elsewhere.
        if (owner) SetForegroundWindow(owner);
        // TPM_RETURNCMD hands the id back here instead of posting a WM_COMMAND, so the choice is
        // run once, below.
        UINT id = static_cast<UINT>(
            TrackPopupMenuEx(menu, flags | TPM_RETURNCMD | TPM_NONOTIFY, x, y, owner, nullptr));
        // An empty message after tracking makes the owner's queue turn over, the usual partner of
        // SetForegroundWindow; without it the next showing may close at once.
        if (owner) PostMessageW(owner, WM_NULL, 0, 0);
        chosen = ItemOfCommand(id);
        // Closed: the selection's hint goes with it.
        SetApplicationHint(L"");
    }
    // A disabled item is still returned, but not run.
    if (chosen && chosen->Enabled()) chosen->Click();
    return chosen;
}

bool MeasureOwnerDrawnMenuItem(MEASUREITEMSTRUCT& measure) {
    TMenuItem* item = BuiltItem(measure.itemData);
    if (!item || !item->DrawHandler()) return false;
    TMeasureDC dc;
    int width = 0, height = 0;
    {
        TMenuFontIn font(dc);
        // As the standard item is laid out: image room, caption, a gap, the shortcut, a margin.
        TMenu* menu = item->GetParentMenu();
        int imageW = 16, imageH = 16;
        if (menu && menu->Images()) ImageList_GetIconSize(menu->Images(), &imageW, &imageH);
        // A blank stands in for an empty caption, so the row keeps a text line's height.
        SIZE caption = TextSize(dc, item->Caption().empty() ? L" " : item->Caption(), 0);
        std::wstring key = ShortCutToText(item->ShortCut());
        SIZE shortcut = key.empty() ? SIZE{0, 0} : TextSize(dc, key, DT_NOPREFIX);
        // With a 16 x 16 image, a caption of 60 x 15 and a shortcut 40 wide: 1 + 16 + 2 + 60 + 24
        // + 40 + 10 = 153 wide, and the larger of 19 and 21 high.
        width = 1 + imageW + 2 + caption.cx + (key.empty() ? 0 : 24 + shortcut.cx) + 10;
        height = std::max<int>(imageH + 3, caption.cy + 6);
        if (const TMenuMeasureEvent* handler = item->MeasureHandler()) (*handler)(*item, dc, width, height);
    }
    // A handler may leave a negative size, which would turn into a huge unsigned one.
    measure.itemWidth = static_cast<UINT>(std::max(width, 0));
    measure.itemHeight = static_cast<UINT>(std::max(height, 1));
    return true;
}

bool DrawOwnerDrawnMenuItem(const DRAWITEMSTRUCT& draw) {
    TMenuItem* item = BuiltItem(draw.itemData);
    const TMenuDrawEvent* handler = item ? item->DrawHandler() : nullptr;
    if (!handler) return false;
    TMenuFontIn font(draw.hDC);
    (*handler)(*item, draw.hDC, draw.rcItem, draw.itemState);
    return true;
}

bool OwnerDrawnMenuChar(wchar_t key, HMENU menu, LRESULT& result) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_STATE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || !(info.fType & MFT_OWNERDRAW)) continue;
        TMenuItem* item = BuiltItem(info.dwItemData);
        if (!item || (info.fState & MFS_DISABLED)) continue;
        wchar_t letter = MnemonicOf(item->Caption());
        if (letter && Upper(letter) == Upper(key)) {
            // The low word is the item's position, not its id, and MNC_EXECUTE chooses it at once.
            // With duplicate letters the first enabled item wins.
            result = MAKELRESULT(i, MNC_EXECUTE);
            return true;
        }
    }
    return false;
}

void MenuSelected(WPARAM wp, LPARAM lp) {
    const UINT flags = HIWORD(wp);
    HMENU menu = reinterpret_cast<HMENU>(lp);
    const TMenuItem* item = nullptr;
    // Flags of 0xFFFF with a null menu report that the menu has closed; the hint is then cleared,
    // as it is for separators.
    if (menu && flags != 0xFFFF && !(flags & MF_SEPARATOR)) {
        // A submenu's item is named by its position, any other by its command id.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (GetMenuItemInfoW(menu, LOWORD(wp), (flags & MF_POPUP) != 0, &info)) item = BuiltItem(info.dwItemData);
    }
    SetApplicationHint(item ? item->Hint() : std::wstring());
}
