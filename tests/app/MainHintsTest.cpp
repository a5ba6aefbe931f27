// Controls with a hint, made as the program makes its windows: the mouse on one shows the hint in
// the main window's status bar and gives it the tooltip over the control; leaving it takes both
// away again.
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_test.h"
#include "core/ZANT_unit_Language.h"
#include "ui/ZUI_Hint.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The main window with the options window, whose making applies the language to the windows, as
// at the program's start.
class MainHints : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        CreateProgramWindowsNamed({L"form_Options"});
    }
    void TearDown() override {
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_Options") w.Destroy();
        TMainFormTest::TearDown();
    }
};

// The window the mouse messages of a control go to, and the control's place in it.
struct TMousePlace {
    HWND Window;
    POINT Middle;
};

TMousePlace PlaceOf(TControl& c) {
    HWND w = c.Handle();
    RECT r{};
    if (c.ParentDrawn()) r = c.BoundsRect();
    else GetClientRect(w, &r);
    return {w, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
}

void MouseOnto(TControl& c) {
    const TMousePlace at = PlaceOf(c);
    POINT screen = at.Middle;
    ClientToScreen(at.Window, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(at.Window, WM_MOUSEMOVE, 0, MAKELPARAM(at.Middle.x, at.Middle.y));
}

void MouseOff(TControl& c) { SendMessageW(PlaceOf(c).Window, WM_MOUSELEAVE, 0, 0); }

// The tools of the control hints' tooltip: their texts and the windows they cover.
struct TTipTool {
    std::wstring Text;
    HWND Window;
    RECT Area;
};

std::vector<TTipTool> TipTools() {
    std::vector<TTipTool> tools;
    HWND tip = ControlHintWindow();
    if (!tip) return tools;
    const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool))) continue;
        tools.push_back({text, tool.hwnd, tool.rect});
    }
    return tools;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST_F(MainHints, ControlsWithAHintShowItInTheStatusBarAndAsTheirTooltip) {
    Tform_Main& f = *Form;
    f.actShowTrees->Execute();
    MiscCheckContainer &= ~0x04;
    f.actDirectoryBasketExecute();
    f.Show();
    ProcessMessages();
    ASSERT_TRUE(f.pnlBasketCaption.Showing());
    Tform_test test;
    test.Show();
    ProcessMessages();

    struct TCase {
        const char* Name;
        TControl* Control;
        std::wstring Hint;
    } cases[] = {
        {"left favourites button", &f.spbFavoritesL, f.actFavorites->Hint()},
        {"right favourites button", &f.spbFavoritesR, f.actFavorites->Hint()},
        {"basket caption", &f.pnlBasketCaption, L" " + Lang(TLang::mnu_ShowBasket)},
        {"test window's history button", &test.BKMSpeedBtn1, L"History"},
    };
    ASSERT_EQ(f.actFavorites->Hint(), L"Favorites");
    f.SetLeftStatusText(L"left before");
    f.SetRightStatusText(L"right before");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Control->Hint(), c.Hint);
        MouseOnto(*c.Control);
        EXPECT_EQ(ApplicationHint(), c.Hint);
        EXPECT_EQ(f.GetLeftStatusText(), c.Hint);
        EXPECT_EQ(f.GetRightStatusText(), c.Hint);
        // One tool, over the control alone.
        const std::vector<TTipTool> tools = TipTools();
        ASSERT_EQ(tools.size(), 1u);
        const TMousePlace at = PlaceOf(*c.Control);
        EXPECT_EQ(tools[0].Text, c.Hint);
        EXPECT_EQ(tools[0].Window, at.Window);
        RECT area{};
        if (c.Control->ParentDrawn()) area = c.Control->BoundsRect();
        else GetClientRect(at.Window, &area);
        EXPECT_TRUE(SameRect(tools[0].Area, area));
        EXPECT_EQ(GetAncestor(GetWindow(ControlHintWindow(), GW_OWNER), GA_ROOT), GetAncestor(at.Window, GA_ROOT));

        MouseOff(*c.Control);
        EXPECT_EQ(ApplicationHint(), L"");
        EXPECT_TRUE(TipTools().empty());
        EXPECT_EQ(f.GetLeftStatusText(), L"left before");
        EXPECT_EQ(f.GetRightStatusText(), L"right before");
    }
    test.Hide();
}

// A hint that changes while the mouse is on its control is shown as it now reads; one taken away
// takes its tip and status text with it.
TEST_F(MainHints, AHintChangedUnderTheMouseIsShownAsItNowReads) {
    Tform_Main& f = *Form;
    f.actShowTrees->Execute();
    f.Show();
    ProcessMessages();
    TBKMSpeedBtn& b = f.spbFavoritesL;
    MouseOnto(b);
    b.SetHint(L"Favourite folders");
    EXPECT_EQ(f.GetLeftStatusText(), L"Favourite folders");
    ASSERT_EQ(TipTools().size(), 1u);
    EXPECT_EQ(TipTools()[0].Text, L"Favourite folders");
    b.SetHint(L"");
    EXPECT_EQ(ApplicationHint(), L"");
    EXPECT_TRUE(TipTools().empty());
    MouseOff(b);
}

}  // namespace
