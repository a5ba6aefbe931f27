// zant.exe started as a user starts it, watched and closed from outside. The test runs in a Wine
// prefix of its own (own_prefix.sh), so the settings file it checks is nobody else's.
#include "tests/program/ProgramTestSupport.h"

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZantExe, StartsShowsItsWindowAndClosesWritingItsSettings) {
    TTempDir dir(L"zantexe");
    // No settings file: the program starts on its defaults.
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started()) << "no main window";
    EXPECT_TRUE(IsWindowVisible(program.Main));
    EXPECT_TRUE(program.Responds()) << "not responding";
    // The splash went when the main window showed: the main window is the only one visible.
    EXPECT_EQ(program.Windows().size(), 1u);

    ASSERT_TRUE(program.Close()) << "still running or failed";

    // The default settings save on closing: the file holds the window's place.
    std::string text;
    ASSERT_TRUE(ReadTestFile(SettingsFolder() + L"zant.ini", text)) << "no zant.ini";
    size_t section = text.find("[MainForm]");
    ASSERT_NE(section, std::string::npos);
    for (const char* key : {"_Left=", "_Top=", "_Width=", "_Height="})
        EXPECT_NE(text.find(key, section), std::string::npos) << key;
}

TEST(ZantExe, StartsInTheDiskUsageViewItWasClosedIn) {
    TTempDir dir(L"zantexepie");
    // The last view is restored (the default layout bits ask for it); view 4 is the disk usage.
    TProgram program(dir, "[Layout]\r\nlayoutMode=4\r\n");
    ASSERT_TRUE(program.Started()) << "no main window";
    HWND start = FindChildByText(program.Main, L"Start scan");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(IsWindowVisible(start));
    // The folder to scan is the one the active tree shows, as when the view is chosen.
    HWND path = FindChild(program.Main, WC_COMBOBOXW);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(IsWindowEnabled(start)) << "no folder to scan";
    HWND bar = FindChild(program.Main, STATUSCLASSNAMEW);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    // The folder trees beneath take no input until another view is chosen: the one tree that
    // does is the disk-usage view's.
    auto takesInput = [](HWND w) {
        for (; w; w = GetParent(w))
            if (!IsWindowEnabled(w)) return false;
        return true;
    };
    int open = 0;
    for (HWND tree : FindChildren(program.Main, WC_TREEVIEWW)) open += takesInput(tree);
    EXPECT_EQ(open, 1);
    program.KeepPicture(L"zant_start_pie");
    ASSERT_TRUE(program.Close());
    std::string text;
    ASSERT_TRUE(ReadTestFile(SettingsFolder() + L"zant.ini", text));
    EXPECT_NE(text.find("layoutMode=4"), std::string::npos);
}

// Started in the trees-and-table view it was closed in, the table's tool row shows the visibility
// bar whole: its seven buttons and its box with "All files", none of them under the table's bar.
TEST(ZantExe, StartsInTheTreesAndTableViewWithTheWholeVisibilityBar) {
    TTempDir dir(L"zantexetable");
    TProgram program(dir, "[Layout]\r\nlayoutMode=3\r\n");
    ASSERT_TRUE(program.Started()) << "no main window";
    HWND box = nullptr;
    for (HWND c : FindChildren(program.Main, WC_COMBOBOXW))
        if (GetWindowLongW(c, GWL_STYLE) & CBS_OWNERDRAWFIXED) box = c;
    ASSERT_NE(box, nullptr) << "no visibility box";
    ASSERT_TRUE(IsWindowVisible(box));
    HWND row = GetParent(GetParent(box));
    HWND buttons = nullptr;
    for (HWND t : FindChildren(GetParent(box), TOOLBARCLASSNAMEW)) buttons = t;
    ASSERT_NE(buttons, nullptr) << "no visibility buttons";
    EXPECT_EQ(SendMessageW(buttons, TB_BUTTONCOUNT, 0, 0), 7);
    wchar_t text[64] = {};
    SendMessageW(box, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), L"All files");
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0);
    // What a person sees at a point of the row is the topmost window there: each button, and the
    // box's left end, are not covered by the table's tool bar beside them.
    auto shownAt = [&](HWND w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w, &p);
        ScreenToClient(row, &p);
        HWND top = RealChildWindowFromPoint(row, p);
        for (HWND c = w; c; c = GetParent(c))
            if (c == top) return true;
        return false;
    };
    const LRESULT size = SendMessageW(buttons, TB_GETBUTTONSIZE, 0, 0);
    const int w = LOWORD(size), h = HIWORD(size);
    ASSERT_GT(w, 0);
    RECT bar{};
    GetClientRect(buttons, &bar);
    EXPECT_GE(bar.right, 7 * w) << "the bar is narrower than its buttons";
    EXPECT_GE(bar.bottom, h);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(shownAt(buttons, i * w + w / 2, h / 2)) << "button " << i << " covered";
    RECT r{};
    GetClientRect(box, &r);
    EXPECT_TRUE(shownAt(box, 4, r.bottom / 2)) << "the box's left end covered";
    program.KeepPicture(L"zant_start_trees_table");
    ASSERT_TRUE(program.Close());
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A log folder that is no full path would put the logs wherever the program was started ("logs"),
// or in a folder named after an unknown reference: the program takes the default folder instead.
TEST(ZantExe, ALogFolderThatIsNoFullPathIsReplacedByTheDefaultAtStart) {
    wchar_t documents[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
    const std::wstring fallback = std::wstring(documents) + L"\\ZANT\\Logs";
    for (const char* stored : {"logs\\", "%ZANT_NO_SUCH_NAME%\\logs"}) {
        SCOPED_TRACE(stored);
        TTempDir dir(L"zantexelog");
        RemoveDirectoryW(fallback.c_str());
        TProgram program(dir, std::string("[LogSettingsSection]\r\nLogFolder=") + stored + "\r\n");
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.Close());
        EXPECT_FALSE(Exists(dir / L"logs"));
        EXPECT_FALSE(Exists(dir / L"%ZANT_NO_SUCH_NAME%"));
        EXPECT_TRUE(Exists(fallback)) << "the default folder is made at start";
    }
}

}  // namespace
