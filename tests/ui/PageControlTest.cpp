/*
 * Drives a page control in a real window and checks that the tab, the active page and the visible
 * sheet agree after a change of page. TShownPages shows a form with three sheets for the life of a
 * test, sends keys through IsFormMessage and compares what is shown. The form counts OnChange
 * calls, which tells a user's choice from the program's. Steps build on each other: the page one
 * step leaves is where the next one starts.
 */
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Three pages with a button each, and a button outside the pages.
class TPagesForm : public TForm {
public:
    TPagesForm() {
        SetBorderStyle(TBorderStyle::bsDialog);
        SetClientSize(360, 260);
        pages.SetBounds(10, 10, 340, 200);
        first.SetCaption(L"&First");
        second.SetCaption(L"&Second");
        third.SetCaption(L"&Third");
        for (TButton* b : {&b1, &b2, &b3, &outside}) b->SetTabStop(true);
        outside.SetBounds(10, 220, 80, 25);
        // UserSelect raises this event; SetActivePageIndex does not.
        pages.OnChange = [this] { ++changes; };
    }
    // Built in this order, so that pages exists when the sheets register with it, and the sheets
    // when their buttons are made. Destruction runs backwards, and each sheet leaves a page
    // control that still lives.
    TPageControl pages{this};
    TTabSheet first{&pages}, second{&pages}, third{&pages};
    TButton b1{&first}, b2{&second}, b3{&third};
    TButton outside{this};
    int changes = 0;
};

struct TShownPages {
    TPagesForm f;
    TShownPages() {
        f.Show();
        ProcessMessages();
    }
    ~TShownPages() { f.Hide(); }
    // A key as the message loop hands it over, with the focus on `focus` just before (nothing
    // in between lets another program's window take the activation).
    bool Key(TControl& focus, UINT msg, WPARAM key) {
        SetActiveWindow(f.Handle());
        SetFocus(focus.Handle());
        // The 1 is the lParam: a repeat count of one with no flag bits set.
        MSG m{focus.Handle(), msg, key, 1, GetTickCount(), {}};
        return IsFormMessage(m);
    }
    std::wstring TabText(int index) {
        wchar_t buf[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buf;
        item.cchTextMax = 64;
        SendMessageW(f.pages.TabsHandle(), TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
        return buf;
    }
    void CheckOnlyShown(int index) {
        EXPECT_EQ(f.pages.ActivePageIndex(), index);
        EXPECT_EQ(TabCtrl_GetCurSel(f.pages.TabsHandle()), index) << "the selected tab is the active page";
        for (int i = 0; i < f.pages.PageCount(); ++i)
            EXPECT_EQ(IsWindowVisible(f.pages.Page(i)->Handle()) != FALSE, i == index) << "page " << i;
    }
};

}  // namespace

TEST(PageControl, ShowsTheSheetOfTheSelectedTabInTheTabsDisplayArea) {
    TShownPages x;
    ASSERT_NE(x.f.pages.TabsHandle(), nullptr);
    EXPECT_EQ(TabCtrl_GetItemCount(x.f.pages.TabsHandle()), 3);
    EXPECT_EQ(x.TabText(1), L"&Second");
    x.CheckOnlyShown(0);
    // The sheet fills what the tab strip leaves below its tabs.
    RECT area;
    GetClientRect(x.f.pages.Handle(), &area);
    TabCtrl_AdjustRect(x.f.pages.TabsHandle(), FALSE, &area);
    // The tabs fill the client area from its corner, so both rectangles are in the same
    // coordinates and compare directly.
    const RECT sheet = x.f.first.BoundsRect();
    EXPECT_EQ(sheet.left, area.left);
    EXPECT_EQ(sheet.top, area.top);
    EXPECT_EQ(sheet.right, area.right);
    EXPECT_EQ(sheet.bottom, area.bottom);
    EXPECT_GT(sheet.top, 10) << "below the tabs";

    // Chosen by the program: no change event.
    x.f.pages.SetActivePage(&x.f.third);
    x.CheckOnlyShown(2);
    EXPECT_EQ(x.f.third.BoundsRect().top, area.top);
    EXPECT_EQ(x.f.changes, 0);
    // A new caption is the tab's new text; a larger font gives taller tabs and a lower sheet.
    x.f.second.SetCaption(L"&Other");
    EXPECT_EQ(x.TabText(1), L"&Other");
    TFont large = x.f.pages.Font();
    large.SetHeight(-24);
    // Assigning to the control's own font has to reach FontChanged, which passes the font to the
    // tabs and lays the sheets out again.
    x.f.pages.Font().Assign(large);
    EXPECT_GT(x.f.third.BoundsRect().top, area.top);
}

TEST(PageControl, TheUserChangesPagesByMouseCtrlTabAndTheTabsLetters) {
    TShownPages x;
    const HWND tabs = x.f.pages.TabsHandle();
    // A click on the second tab.
    RECT item;
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, 1, &item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // A real click is needed: selecting the tab by message would send no TCN_SELCHANGE, and so no
    // OnChange.
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tabs, WM_LBUTTONUP, 0, at);
    x.CheckOnlyShown(1);
    EXPECT_EQ(x.f.changes, 1);

    // The order matters. The click left page 1, and the cases go on from there: 2, 0, 2, 0, still
    // 0, 1, still 1.
    struct Case {
        const char* name;
        TControl* focus;
        UINT msg;
        WPARAM key;
        uint32_t shift;
        bool used;  // by the page control
        int page;   // afterwards
    } cases[] = {
        {"Ctrl+Tab on a page's control goes to the next page", &x.f.b2, WM_KEYDOWN, VK_TAB, 4, true, 2},
        {"and from the last page round to the first", &x.f.b3, WM_KEYDOWN, VK_TAB, 4, true, 0},
        {"Ctrl+Shift+Tab goes back, round", &x.f.b1, WM_KEYDOWN, VK_TAB, 4 | 1, true, 2},
        {"Ctrl+Tab on the tabs themselves", &x.f.pages, WM_KEYDOWN, VK_TAB, 4, true, 0},
        {"Ctrl+Tab outside the page control is not its key", &x.f.outside, WM_KEYDOWN, VK_TAB, 4, false, 0},
        {"Alt with a tab's letter, from anywhere on the form", &x.f.outside, WM_SYSCHAR, L's', 0, true, 1},
        {"Alt with a letter of no tab", &x.f.outside, WM_SYSCHAR, L'q', 0, false, 1},
    };
    int changes = x.f.changes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = x.f.pages.ActivePageIndex();
        bool used = false;
        {
            // Lives just around the call, because DialogKey reads Shift from the keyboard state
            // and not from the message.
            THeldKeys held(c.shift);
            used = x.Key(*c.focus, c.msg, c.key);
        }
        x.CheckOnlyShown(c.page);
        // An event is due only when the page moves; a key that leaves it where it is must not add
        // to the count.
        if (c.page != before) ++changes;
        EXPECT_EQ(x.f.changes, changes);
        if (c.used) {
            EXPECT_TRUE(used) << "the key goes no further";
            // The focus never stays on a control of a hidden page.
            const HWND focus = GetFocus();
            EXPECT_TRUE(focus == tabs || IsChild(x.f.pages.ActivePage()->Handle(), focus));
        }
    }
}
