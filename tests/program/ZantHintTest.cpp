// A tooltip on zant.exe as a user meets it: the mouse, moved through the system's input, rests on
// the favourites button of the left path bar, and the button's hint shows.
#include "tests/program/ProgramTestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

void MoveMouseTo(POINT at) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// The program's visible tooltip window and its text, or null.
HWND ShownTip(const TProgram& program, std::wstring& text) {
    for (HWND w : program.Windows()) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (_wcsicmp(cls, TOOLTIPS_CLASSW) != 0) continue;
        wchar_t shown[256] = {};
        DWORD_PTR length = 0;
        SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(shown), SMTO_ABORTIFHUNG, 10000, &length);
        text = shown;
        return w;
    }
    return nullptr;
}

TEST(ZantHint, TheFavouritesButtonShowsItsHintAsATooltip) {
    TTempDir dir(L"zanthint");
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started());
    const std::vector<HWND> trees = FindChildren(program.Main, WC_TREEVIEWW);
    ASSERT_EQ(trees.size(), 2u);
    SetForegroundWindow(program.Main);
    SetWindowPos(program.Main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(300);
    // The buttons stand at the right end of the path bar above the left tree, the favourites
    // button the right one of the two.
    RECT tree{};
    GetWindowRect(trees[0], &tree);
    HWND hold = WindowFromPoint(POINT{tree.right - 3, tree.top - 6});
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(hold, trees[0]);
    RECT r{};
    GetWindowRect(hold, &r);
    const POINT favourites{r.right - (r.right - r.left) / 4 - 1, (r.top + r.bottom) / 2};
    MoveMouseTo(POINT{favourites.x - 6, favourites.y});
    PumpFor(100);
    MoveMouseTo(favourites);
    std::wstring text;
    const bool shown = PumpUntil([&] { return ShownTip(program, text) && text == L"Favorites"; }, 10000);
    EXPECT_TRUE(shown) << "no tooltip; its text: " << Utf8(text);
    HWND bar = FindChild(program.Main, STATUSCLASSNAMEW);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(program.StatusText(bar, 0), L"Favorites");
    program.KeepPicture(L"zant_favourites_tooltip");
    SetWindowPos(program.Main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(program.Close());
}

}  // namespace
