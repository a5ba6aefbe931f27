// The main window's frame: the top bar at every width, fonts, menus and their painting, the popup
// menus of the controls, the tab order.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

class MainFrame : public TMainFormTest {
protected:
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        TMainFormTest::TearDown();
    }
    void Resize(int width, int height) {
        SetWindowPos(Form->Handle(), nullptr, 20, 20, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        ProcessMessages();
    }
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT r;
    return IntersectRect(&r, &a, &b) != FALSE;
}

TEST_F(MainFrame, TopBarKeepsEveryMenuAndViewButtonWholeAtAnyWidth) {
    Tform_Main& f = *Form;
    f.Show();
    ProcessMessages();
    LayoutCheckContainer |= 0x04;
    f.actLayoutApply->Execute();
    f.TimerTimer();
    ASSERT_TRUE(f.pnlUsage.Width() > 20);
    struct TCase {
        int Width;
        // What must be there at this width; false: may have gone for lack of room.
        bool Captions, Usage;
    };
    // Narrowing down to the window's least width, then wide again: nothing that went stays away.
    const TCase cases[] = {{1500, true, true}, {1100, false, false}, {995, false, false}, {800, false, false},
                           {640, false, false}, {f.MinWidth(), false, false}, {1500, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        Resize(c.Width, 600);
        // Wine keeps a window within its screen (at least 640 x 480; here Xvfb's 1600 x 1000).
        ASSERT_EQ(f.Width(), c.Width) << "the screen is narrower than the window";
        KeepPicture(f.Handle(), L"main_top_" + std::to_wstring(c.Width));
        const RECT bar = f.pnlMainControl.ClientRect();
        std::vector<std::pair<const char*, TControl*>> shown;
        for (auto [name, control] : {std::pair<const char*, TControl*>{"menu", &f.tbMenu},
                                     {"views", &f.tlbViews}, {"usage", &f.pnlUsage}})
            if (control->Visible()) shown.emplace_back(name, control);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(shown[i].first);
            RECT r = shown[i].second->BoundsRect();
            EXPECT_TRUE(Inside(r, bar));
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(r, shown[j].second->BoundsRect())) << "with " << shown[j].first;
        }
        // Every button shows whole within its bar, so none is clipped or hidden.
        for (TToolBar* t : {&f.tbMenu, &f.tlbViews}) {
            ASSERT_TRUE(t->Visible());
            RECT own{0, 0, t->Width(), t->Height()};
            for (int i = 0; i < t->ButtonCount(); ++i) {
                SCOPED_TRACE(i);
                RECT b = t->ButtonRect(i);
                EXPECT_GT(b.right - b.left, 0);
                EXPECT_TRUE(Inside(b, own));
            }
        }
        if (c.Captions) {
            EXPECT_TRUE(f.ViewCaptionsShown());
        }
        if (c.Usage) {
            EXPECT_TRUE(f.pnlUsage.Visible());
        }
        // The captions go before the views leave the menu's row.
        if (f.ViewsOnSecondRow()) {
            EXPECT_FALSE(f.ViewCaptionsShown());
        }
        // The bars below start under the top bar.
        EXPECT_GE(f.pnlBrowser.Top(), f.pnlMainControl.Top() + f.pnlMainControl.Height());
    }
}

TEST_F(MainFrame, TopBarWithoutTheViewsBarKeepsTheMenuAndFigureApart) {
    Tform_Main& f = *Form;
    f.Show();
    ProcessMessages();
    LayoutCheckContainer &= ~0x04;
    f.actLayoutApply->Execute();
    f.TimerTimer();
    for (int width : {1500, 700, f.MinWidth()}) {
        SCOPED_TRACE(width);
        Resize(width, 600);
        ASSERT_EQ(f.Width(), width) << "the screen is narrower than the window";
        EXPECT_FALSE(f.tlbViews.Visible());
        EXPECT_FALSE(f.ViewsOnSecondRow());
        if (f.pnlUsage.Visible()) {
            EXPECT_FALSE(Overlap(f.tbMenu.BoundsRect(), f.pnlUsage.BoundsRect()));
        }
    }
    Resize(1500, 600);
    EXPECT_TRUE(f.pnlUsage.Visible());
}

TEST_F(MainFrame, EachControlShowsItsOwnPopupMenu) {
    Tform_Main& f = *Form;
    f.actShowTreesCompare->Execute();
    struct TCase {
        const char* Name;
        TControl* Control;
        TPopupMenu* Menu;
    };
    const TCase cases[] = {{"TreeViewL", f.TreeViewL, &f.pupTree},   {"TreeViewR", f.TreeViewR, &f.pupTree},
                           {"SG1", f.SG1, &f.pupCompare},           {"SG2", f.SG2, &f.pupNavigator},
                           {"SGBasket", f.SGBasket, &f.pupBasket},  {"SGDirGroups", f.SGDirGroups, &f.pupBasket}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPopupMenu* shown = nullptr;
        TControl* from = nullptr;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            shown = &menu;
            from = menu.PopupComponent;
            return nullptr;
        };
        // The table and the navigator stay disabled until a comparison fills them.
        c.Control->SetEnabled(true);
        SendMessageW(c.Control->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.Control->Handle()), -1);
        EXPECT_EQ(shown, c.Menu);
        EXPECT_EQ(from, c.Control);
    }
}

TEST_F(MainFrame, ATreesRightClickShowsItsMenuBeforeTheTreeHearsThePopupEnded) {
    Tform_Main& f = *Form;
    std::vector<std::string> events;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        events.push_back(&menu == &f.pupTree ? "tree menu" : "other menu");
        return nullptr;
    };
    f.TreeViewR->OnEndPopup = [&] { events.push_back("popup ended"); };
    // The tree's own notification of a right click, as the tree view sends it to its parent.
    NMHDR hdr{};
    hdr.hwndFrom = f.TreeViewR->Handle();
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hdr.hwndFrom));
    hdr.code = static_cast<UINT>(NM_RCLICK);
    LRESULT r = SendMessageW(GetParent(hdr.hwndFrom), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(events, (std::vector<std::string>{"tree menu", "popup ended"}));
    // Handled: the tree view asks for no second menu.
    EXPECT_NE(r, 0);
}

TEST_F(MainFrame, MenuItemsArePaintedByTheWindowInItsImageSet) {
    Tform_Main& f = *Form;
    f.ApplyIconSize(true, false);
    HMENU native = f.pupFile.BuildNative();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(native, 0, TRUE, &info));
    EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
    TMenuItem& compare = f.pupFile.Items().Item(0);
    EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&compare));
    ASSERT_GE(compare.ImageIndex(), 0);

    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemData = info.dwItemData;
    ASSERT_TRUE(SendMessageW(f.Handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
    EXPECT_GE(static_cast<int>(m.itemHeight), f.MImageList.Height());
    EXPECT_GT(static_cast<int>(m.itemWidth), f.MImageList.Width());

    // Drawn unselected and selected: a background of its own each time, the image at the left and
    // the text right of it on it.
    const int w = static_cast<int>(m.itemWidth), h = static_cast<int>(m.itemHeight);
    COLORREF backs[2] = {};
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
        SCOPED_TRACE(state);
        TMemoryPicture picture(w, h);
        ASSERT_TRUE(picture.Ok());
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_MENU;
        d.itemData = info.dwItemData;
        d.itemState = state;
        d.hDC = picture.Dc();
        d.rcItem = RECT{0, 0, w, h};
        ASSERT_TRUE(SendMessageW(f.Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)));
        const COLORREF back = picture.Pixel(w - 2, h / 2);
        backs[state ? 1 : 0] = back;
        int image = 0, text = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (picture.Pixel(x, y) == back) continue;
                (x < f.MImageList.Width() + 4 ? image : text)++;
            }
        EXPECT_GT(image, 10);
        EXPECT_GT(text, 10);
        if (!PictureFolder().empty())
            picture.SaveBmp(PictureFolder() + L"main_menu_item_" + std::to_wstring(state) + L".bmp");
    }
    EXPECT_NE(backs[0], backs[1]);
}

TEST_F(MainFrame, TabGoesThroughTheBasketAndTheTreesInTheOrderTheyStand) {
    Tform_Main& f = *Form;
    f.Show();
    f.actShowTreesExecute();
    MiscCheckContainer |= 0x04 | 0x08;
    // The groups grid takes part only while it has groups (it is disabled without any).
    DirGroupList.clear();
    DirGroupList.push_back(std::make_unique<TDirGroupItem>());
    DirGroupList.back()->Caption = L"Group";
    f.ShowBasketPanel(true);
    using V = std::vector<TControl*>;
    struct TCase {
        bool BasketLeft;
        TControl* From;
        V Walk;
    };
    // Left: the basket, then the trees; right: the trees, then the basket.
    const TCase cases[] = {
        {true, f.TreeViewR, V{f.SGBasket, f.SGDirGroups, f.TreeViewL, f.TreeViewR}},
        {false, f.TreeViewL, V{f.TreeViewR, f.SGBasket, f.SGDirGroups, f.TreeViewL}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.BasketLeft);
        LayoutCheckContainer = c.BasketLeft ? (LayoutCheckContainer | 0x800) : (LayoutCheckContainer & ~0x800);
        f.actLayoutApply->Execute();
        ProcessMessages();
        ASSERT_TRUE(f.SGBasket->Showing());
        HWND at = c.From->Handle();
        V walk;
        for (size_t i = 0; i < c.Walk.size(); ++i) {
            at = GetNextDlgTabItem(f.Handle(), at, FALSE);
            walk.push_back(TControl::FromHandle(at));
        }
        EXPECT_EQ(walk, c.Walk);
    }
    DirGroupList.clear();
}

}  // namespace
