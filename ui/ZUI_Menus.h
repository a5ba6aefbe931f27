// Menus as item trees: what an item shows (caption, shortcut, image, check and default marks)
// and what its menu gives all of its items (image list, reading order). Owner-drawn painting
// reads these; the native menu is built from them by the windows that own the menus.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A key with its modifiers: the virtual key in the low byte, plus scShift, scCtrl and scAlt.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
constexpr TShortCut ShortCut(WORD key, TShortCut shift) { return static_cast<TShortCut>((key & 0xFF) | shift); }
// "Ctrl+O", "Shift+Ctrl+F5", "Del"; empty for no shortcut.
std::wstring ShortCutToText(TShortCut shortCut);

class TMenu;
class TMenuItem;
class TAction;
class TControl;

// Owner-drawn items. The layer measures an item as a standard one would be (menu font, image
// room, shortcut column); the measure handler may change that. The draw handler paints the whole
// item; state is the ODS_* flags of the draw message.
using TMenuMeasureEvent = std::function<void(TMenuItem& item, HDC canvas, int& width, int& height)>;
using TMenuDrawEvent = std::function<void(TMenuItem& item, HDC canvas, const RECT& rect, UINT state)>;

class TMenuItem {
public:
    TMenuItem() = default;
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& caption) { FCaption = caption; }
    bool IsLine() const { return FCaption == L"-"; }  // a separator
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut shortCut) { FShortCut = shortCut; }
    // A key shown beside an item bound to an action in place of the action's own: the key of
    // another command that does the same where the menu opens. The action does not take it.
    void SetShortCutShown(TShortCut shortCut) {
        FShortCutShown = shortCut;
        CopyFromAction();
    }
    // What the status bar shows while the item is selected; an action's item shows the action's.
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& hint) { FHint = hint; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }
    // A checked radio item shows a bullet instead of a check mark.
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    bool Default() const { return FDefault; }  // shown bold
    void SetDefault(bool value) { FDefault = value; }
    // Index into the menu's image list; -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index) { FImageIndex = index; }
    // A picture of the item's own (not owned), used when the image list has none for it.
    HBITMAP Bitmap() const { return FBitmap; }
    void SetBitmap(HBITMAP bitmap) { FBitmap = bitmap; }

    // An item bound to an action shows the action's caption, shortcut, image and state and runs
    // it when chosen; otherwise it runs OnClick.
    TAction* Action() const { return FAction; }
    void SetAction(TAction* action) { FAction = action; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    std::wstring Name;
    intptr_t Tag = 0;
    std::function<void()> OnClick;
    // An item with a draw handler, its own or else its menu's, is owner-drawn.
    TMenuMeasureEvent OnMeasureItem;
    TMenuDrawEvent OnAdvancedDrawItem;
    const TMenuDrawEvent* DrawHandler() const;
    const TMenuMeasureEvent* MeasureHandler() const;
    // Caption, hint, shortcut, image, enabled and checked taken from the action, when bound.
    void CopyFromAction();
    // Runs the action or OnClick.
    void Click();

    TMenuItem& Add();  // a new last child
    // A new last child bound to the action.
    TMenuItem& Add(TAction& action);
    TMenuItem& AddLine();
    void Clear();
    // The first item of this tree with the name, or null.
    TMenuItem* Find(const std::wstring& name);
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem& Item(int index) const { return *FItems[static_cast<size_t>(index)]; }
    TMenuItem* Parent() const { return FParent; }
    // The menu the item's tree belongs to, or null for a free item.
    TMenu* GetParentMenu() const;

private:
    friend class TMenu;
    std::wstring FCaption, FHint;
    TShortCut FShortCut = 0, FShortCutShown = 0;
    bool FEnabled = true;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FDefault = false;
    int FImageIndex = -1;
    HBITMAP FBitmap = nullptr;
    TAction* FAction = nullptr;
    bool FVisible = true;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;  // set on the root item only
    std::vector<std::unique_ptr<TMenuItem>> FItems;
};

class TMenu {
public:
    TMenu() { FItems.FMenu = this; }
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem& Items() { return FItems; }  // the root; its children are the menu's items
    HIMAGELIST Images() const { return FImages; }  // not owned
    void SetImages(HIMAGELIST images) { FImages = images; }
    bool IsRightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool value) { FRightToLeft = value; }
    // The handlers of every item that has none of its own.
    TMenuMeasureEvent OnMeasureItem;
    TMenuDrawEvent OnAdvancedDrawItem;

private:
    TMenuItem FItems;
    HIMAGELIST FImages = nullptr;
    bool FRightToLeft = false;
};

// A menu shown at a point. Its native menu is built anew at every showing, from the items and
// their actions as they are then.
class TPopupMenu : public TMenu {
public:
    TPopupMenu() = default;
    ~TPopupMenu();

    // Before the menu is built: a handler may fill or change the items.
    std::function<void()> OnPopup;
    // The control whose context menu is showing (set before OnPopup), or null.
    TControl* PopupComponent = nullptr;
    // Shows the menu at screen coordinates and runs the chosen item; returns it, or null.
    TMenuItem* Popup(HWND owner, int x, int y, UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN);
    // Where the last showing was asked to stand, in screen coordinates.
    POINT PopupPoint() const { return FPopupPoint; }
    // The native menu as the next showing would build it (owned here until the next build); the
    // command id of an item is ItemOfCommand's key.
    HMENU BuildNative();
    TMenuItem* ItemOfCommand(UINT id) const;
    // The item chosen by the test seam below instead of the native menu; null cancels.
    static std::function<TMenuItem*(TPopupMenu& menu)> ChooseForTest;

private:
    HMENU BuildLevel(TMenuItem& parent);
    void ForgetBuilt();
    HMENU FNative = nullptr;
    std::vector<TMenuItem*> FBuilt;  // the items of the native menu
    std::map<UINT, TMenuItem*> FCommands;
    UINT FNextCommand = 1;
    POINT FPopupPoint{0, 0};
};

// The owner-drawn item messages of menus (CtlType ODT_MENU), answered for any window that owns a
// showing menu; false when the item is none of ours. WM_MENUCHAR finds an owner-drawn item by
// the letter after its "&" (the system cannot read the captions of such items).
bool MeasureOwnerDrawnMenuItem(MEASUREITEMSTRUCT& measure);
bool DrawOwnerDrawnMenuItem(const DRAWITEMSTRUCT& draw);
bool OwnerDrawnMenuChar(wchar_t key, HMENU menu, LRESULT& result);
// WM_MENUSELECT of a showing menu: the application hint becomes the selected item's.
void MenuSelected(WPARAM wp, LPARAM lp);
