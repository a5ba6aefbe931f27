// The keys a Windows user presses without thinking, pressed on zant.exe as a keyboard gives them:
// Alt+F4 closes the main window its own way and a dialog as its Cancel does; the editing keys
// belong to the edit box that has the focus, before any of the main window's shortcuts.
#include "tests/program/ProgramTestSupport.h"

#include "core/ZANT_unit_Language.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

bool PutOnClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (memory) {
        memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!put) GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

std::wstring WindowText(HWND w) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, &length);
    return text;
}

// The edit box that has the focus in the program's thread, or null.
HWND FocusedEdit(const TProgram& program) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(program.Info.dwThreadId, &info) || !info.hwndFocus) return nullptr;
    wchar_t cls[64] = {};
    GetClassNameW(info.hwndFocus, cls, 64);
    return _wcsicmp(cls, L"Edit") == 0 ? info.hwndFocus : nullptr;
}

TEST(ZantKeys, AltF4ClosesTheMainWindowItsOwnWay) {
    TTempDir dir(L"zantaltf4");
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started());
    ASSERT_FALSE(SettingsSaved());
    program.PressKey(VK_F4, {VK_MENU});
    EXPECT_TRUE(program.EndsByItself()) << "still running, or ended with a failure";
    EXPECT_TRUE(SettingsSaved());
}

TEST(ZantKeys, AltF4ClosesADialogAsItsCancelDoes) {
    TTempDir dir(L"zantaltf4dlg");
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started());
    program.Command(L"actOptions");
    const std::wstring caption = Lang(TLang::cap_Options);
    HWND options = program.WaitForWindow([&] { return program.WindowWithCaption(caption); });
    ASSERT_NE(options, nullptr) << "no options window";
    program.PressKey(VK_F4, {VK_MENU}, options);
    EXPECT_TRUE(PumpUntil([&] { return !program.WindowWithCaption(caption); }, 30000)) << "the dialog stayed";
    // Only the dialog went: the main window takes input again and the program runs on.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(program.Main) != FALSE; }, 30000));
    EXPECT_TRUE(program.Responds());
    EXPECT_EQ(WaitForSingleObject(program.Info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(program.Close());
}

// Ctrl+V is also the disk-usage view's shortcut: in its path box it pastes.
TEST(ZantKeys, CtrlVPastesIntoTheDiskUsagePathBox) {
    TTempDir dir(L"zantpaste");
    TProgram program(dir, "[Layout]\r\nlayoutMode=4\r\n");
    ASSERT_TRUE(program.Started());
    HWND combo = FindChild(program.Main, WC_COMBOBOXW);
    ASSERT_NE(combo, nullptr);
    HWND edit = FindChild(combo, L"Edit");
    ASSERT_NE(edit, nullptr);
    program.ClickAt(edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedEdit(program) == edit; }, 10000)) << "the path box took no focus";
    const std::wstring pasted = dir.Path() + L"pasted\\";
    ASSERT_TRUE(PutOnClipboard(pasted));
    program.PressCtrl('A', program.Main);
    program.PressCtrl('V', program.Main);
    EXPECT_TRUE(PumpUntil([&] { return WindowText(combo) == pasted; }, 10000));
    EXPECT_EQ(Utf8(WindowText(combo)), Utf8(pasted));
    EXPECT_TRUE(program.Close());
}

// In a tree's rename box Ctrl+A and Ctrl+V edit the name (Ctrl+A would mark every table row,
// Ctrl+V show the disk usage); Escape then leaves the folder as it was.
TEST(ZantKeys, CtrlAAndCtrlVEditTheNameInATreesRenameBox) {
    TTempDir dir(L"zantrename"), left(L"renleft"), right(L"renright");
    const std::string settings = "[Layout]\r\nLayoutCheckContainer=911\r\nLastLeftDir=" + Utf8(left.Path()) +
                                 "\r\nLastRightDir=" + Utf8(right.Path()) + "\r\n";
    TProgram program(dir, settings);
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.WaitForFolders(left.Path(), right.Path())[0], LastPathParts(left.Path(), 2));
    const std::vector<HWND> trees = FindChildren(program.Main, WC_TREEVIEWW);
    ASSERT_EQ(trees.size(), 2u);
    // The left tree has the focus from the start.
    program.PressKey(VK_F6, {VK_SHIFT});
    HWND edit = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (edit = FocusedEdit(program)) != nullptr && GetParent(edit) == trees[0]; }, 10000))
        << "no rename box";
    ASSERT_TRUE(PutOnClipboard(L"pasted name"));
    program.PressCtrl('A');
    program.PressCtrl('V');
    EXPECT_TRUE(PumpUntil([&] { return WindowText(edit) == L"pasted name"; }, 10000));
    EXPECT_EQ(Utf8(WindowText(edit)), "pasted name");
    program.PressKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(edit); }, 10000)) << "still renaming";
    EXPECT_NE(GetFileAttributesW(left.Path().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(program.Close());
}

}  // namespace
