// Owner-drawn menu items, the popup menus of controls and the tab order of a form's controls.
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Grids.h"
#include "ui/ZUI_Menus.h"
#include "ui/ZUI_StdCtrls.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

struct TMenuForm : TForm {
    TMenuForm() {
        SetBounds(40, 40, 400, 300);
        TMenuItem& open = Menu.Items().Add();
        open.SetCaption(L"&Open");
        open.SetShortCut(ShortCut('O', scCtrl));
        Menu.Items().AddLine();
        TMenuItem& exit = Menu.Items().Add();
        exit.SetCaption(L"E&xit");
        TMenuItem& more = Menu.Items().Add();
        more.SetCaption(L"&More");
        more.Add().SetCaption(L"Inner");
    }
    TPopupMenu Menu;
};

// The item's data as the native menu holds it, and whether it is owner-drawn.
std::vector<std::pair<bool, ULONG_PTR>> NativeItems(HMENU menu) {
    std::vector<std::pair<bool, ULONG_PTR>> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.emplace_back((info.fType & MFT_OWNERDRAW) != 0, info.dwItemData);
    }
    return items;
}

TEST(OwnerDrawnMenu, ItemsWithADrawHandlerCarryThemselvesAndAreMeasuredAndDrawnThroughTheOwner) {
    TMenuForm f;
    std::vector<std::wstring> measured, drawn;
    f.Menu.OnMeasureItem = [&](TMenuItem& item, HDC, int& width, int&) {
        measured.push_back(item.Caption());
        width += 7;
    };
    f.Menu.OnAdvancedDrawItem = [&](TMenuItem& item, HDC dc, const RECT& r, UINT) {
        drawn.push_back(item.Caption());
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    // One item paints itself in its own way; the rest take the menu's handler.
    TMenuItem& exit = f.Menu.Items().Item(2);
    bool ownDrawn = false;
    exit.OnAdvancedDrawItem = [&](TMenuItem&, HDC, const RECT&, UINT) { ownDrawn = true; };

    HMENU native = f.Menu.BuildNative();
    auto items = NativeItems(native);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].first);
    EXPECT_EQ(items[0].second, reinterpret_cast<ULONG_PTR>(&f.Menu.Items().Item(0)));
    EXPECT_FALSE(items[1].first);  // the separator stays the system's
    EXPECT_TRUE(items[3].first);   // a submenu's item too
    auto inner = NativeItems(GetSubMenu(native, 3));
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(inner[0].first);

    // Measured as a standard item first: the caption and the shortcut fit, then the handler adds.
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemData = items[0].second;
    ASSERT_TRUE(SendMessageW(f.Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
    ASSERT_EQ(measured.size(), 1u);
    HDC screen = GetDC(nullptr);
    SIZE caption{}, key{};
    GetTextExtentPoint32W(screen, L"Open", 4, &caption);
    GetTextExtentPoint32W(screen, L"Ctrl+O", 6, &key);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(static_cast<int>(m.itemWidth), 16 + caption.cx + key.cx);
    EXPECT_GE(static_cast<int>(m.itemHeight), 16);

    TMemoryPicture picture(200, 40);
    ASSERT_TRUE(picture.Ok());
    RECT white{0, 0, 200, 40};
    FillRect(picture.Dc(), &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemData = items[0].second;
    d.hDC = picture.Dc();
    d.rcItem = RECT{0, 0, 100, 20};
    ASSERT_TRUE(SendMessageW(f.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)));
    EXPECT_EQ(drawn, std::vector<std::wstring>{L"&Open"});
    EXPECT_EQ(picture.Pixel(50, 10), RGB(0, 0, 0));
    EXPECT_EQ(picture.Pixel(150, 30), RGB(255, 255, 255));
    d.itemData = items[2].second;
    ASSERT_TRUE(SendMessageW(f.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)));
    EXPECT_TRUE(ownDrawn);
    EXPECT_EQ(drawn.size(), 1u);

    // Data that is no item of a built menu is left alone: the handlers never see it.
    TMenuItem stranger;
    stranger.SetCaption(L"stranger");
    for (ULONG_PTR data : {reinterpret_cast<ULONG_PTR>(&stranger), ULONG_PTR{0}}) {
        m.itemData = data;
        EXPECT_FALSE(SendMessageW(f.Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
        d.itemData = data;
        SendMessageW(f.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    }
    EXPECT_EQ(measured.size(), 1u);
    EXPECT_EQ(drawn.size(), 1u);
    // Once the menu is built again, the old items are forgotten with the old native menu.
    f.Menu.OnAdvancedDrawItem = nullptr;
    exit.OnAdvancedDrawItem = nullptr;
    f.Menu.BuildNative();
    m.itemData = items[0].second;
    EXPECT_FALSE(SendMessageW(f.Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
}

TEST(OwnerDrawnMenu, TheLetterAfterTheAmpersandChoosesItsItem) {
    TMenuForm f;
    f.Menu.OnAdvancedDrawItem = [](TMenuItem&, HDC, const RECT&, UINT) {};
    HMENU native = f.Menu.BuildNative();
    struct TCase {
        wchar_t Key;
        int Index;  // -1: none
    } cases[] = {{L'o', 0}, {L'O', 0}, {L'x', 2}, {L'm', 3}, {L'e', -1}, {L'q', -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.Key));
        LRESULT r = SendMessageW(f.Handle(), WM_MENUCHAR, MAKEWPARAM(c.Key, MF_POPUP), reinterpret_cast<LPARAM>(native));
        if (c.Index < 0) {
            EXPECT_NE(HIWORD(r), MNC_EXECUTE);
        } else {
            EXPECT_EQ(HIWORD(r), MNC_EXECUTE);
            EXPECT_EQ(LOWORD(r), c.Index);
        }
    }
}

struct TPopupForm : TForm {
    TPopupForm() {
        SetBounds(40, 40, 400, 300);
        Menu.Items().Add().SetCaption(L"Item");
        grid.SetBounds(10, 10, 200, 100);
        grid.SetPopupMenu(&Menu);
        panel.SetBounds(10, 150, 100, 50);
        Menu.OnPopup = [this] { ++Popups; };
    }
    TPopupMenu Menu;
    TDrawGrid grid{this};
    TPanel panel{this};
    int Popups = 0;
};

TEST(ControlPopupMenu, RightClickAndTheMenuKeyShowTheControlsMenuWithTheControlNamed) {
    TPopupForm f;
    f.Show();
    ProcessMessages();
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        EXPECT_EQ(menu.PopupComponent, &f.grid);
        return nullptr;
    };
    // The right button's release on the grid, as the mouse gives it.
    SendMessageW(f.grid.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    SendMessageW(f.grid.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(f.Popups, 1);
    // The menu key: no position.
    SendMessageW(f.grid.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.grid.Handle()), -1);
    EXPECT_EQ(f.Popups, 2);
    // A control without a menu of its own shows none, nor does a disabled one. (Points in the
    // client areas: the form would show its system menu for one on its caption.)
    auto inside = [](TControl& c) {
        POINT pt{5, 5};
        ClientToScreen(c.Handle(), &pt);
        return MAKELPARAM(pt.x, pt.y);
    };
    SendMessageW(f.panel.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.panel.Handle()), inside(f.panel));
    EXPECT_EQ(f.Popups, 2);
    f.grid.SetEnabled(false);
    SendMessageW(f.grid.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.grid.Handle()), inside(f.grid));
    EXPECT_EQ(f.Popups, 2);
    TPopupMenu::ChooseForTest = nullptr;
    f.Hide();
}

struct TTabForm : TForm {
    TTabForm() {
        SetBounds(40, 40, 400, 300);
        for (TEdit* e : {&a, &b, &c}) e->SetTabStop(true);
        a.SetBounds(10, 10, 100, 22);
        b.SetBounds(10, 40, 100, 22);
        c.SetBounds(10, 70, 100, 22);
        d.SetTabStop(true);
        d.SetBounds(10, 10, 100, 22);
    }
    TEdit a{this}, b{this}, c{this};
    TPanel panel{this};
    TEdit d{&panel};
};

std::vector<TControl*> TabWalk(TForm& f, TControl& from, int steps) {
    std::vector<TControl*> walk;
    HWND at = from.Handle();
    for (int i = 0; i < steps; ++i) {
        at = GetNextDlgTabItem(f.Handle(), at, FALSE);
        walk.push_back(TControl::FromHandle(at));
    }
    return walk;
}

TEST(TabOrder, TabFollowsTheOrderSetBeforeOrAfterTheWindowsExist) {
    TTabForm f;
    EXPECT_EQ(f.a.TabOrder(), 0);
    EXPECT_EQ(f.panel.TabOrder(), 3);
    // Set before the windows are made, and kept when they are.
    f.c.SetTabOrder(0);
    EXPECT_EQ(f.c.TabOrder(), 0);
    EXPECT_EQ(f.a.TabOrder(), 1);
    f.Show();
    ProcessMessages();
    using V = std::vector<TControl*>;
    EXPECT_EQ(TabWalk(f, f.c, 4), (V{&f.a, &f.b, &f.d, &f.c}));
    // Set while they exist; a place past the end is the last.
    f.a.SetTabOrder(99);
    EXPECT_EQ(f.a.TabOrder(), 3);
    EXPECT_EQ(TabWalk(f, f.c, 4), (V{&f.b, &f.d, &f.a, &f.c}));
    f.panel.SetTabOrder(0);
    EXPECT_EQ(TabWalk(f, f.d, 4), (V{&f.c, &f.b, &f.a, &f.d}));
    // A window made again keeps its place.
    f.b.RecreateWnd();
    EXPECT_EQ(TabWalk(f, f.d, 4), (V{&f.c, &f.b, &f.a, &f.d}));
    f.Hide();
}

}  // namespace
