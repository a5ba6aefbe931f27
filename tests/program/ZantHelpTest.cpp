// F1 pressed on zant.exe as a user presses it: the help window of the program's help file opens.
#include "tests/program/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The HTML Help viewer's window of the process, or null.
HWND HelpWindowOf(const TProgram& program) {
    for (HWND w : program.Windows()) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) == L"HH Parent") return w;
    }
    return nullptr;
}

TEST(ZantHelp, F1OnAControlOfTheOptionsOpensTheHelpWindow) {
    TTempDir dir(L"zanthelp");
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started()) << "no main window";
    // The help file beside the program, as it is shipped.
    const std::wstring built = BuiltProgram();
    const std::wstring chm = built.substr(0, built.rfind(L'\\') + 1) + L"zant.chm";
    ASSERT_TRUE(CopyFileW(chm.c_str(), (dir / L"zant.chm").c_str(), FALSE)) << "no built help file";

    program.Command(L"actOptions");
    HWND options = program.WaitForWindow([&] { return program.WindowWithChildText(L"&Apply"); });
    ASSERT_NE(options, nullptr) << "no options window";
    EXPECT_EQ(HelpWindowOf(program), nullptr);
    // The options take the focus on a control of their sheet; F1 from the keyboard.
    SetForegroundWindow(options);
    PumpFor(300);
    INPUT in[2] = {};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_F1;
    }
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    HWND help = program.WaitForWindow([&] { return HelpWindowOf(program); }, 30000);
    ASSERT_NE(help, nullptr) << "F1 opened no help window";
    wchar_t title[64] = {};
    GetWindowTextW(help, title, 64);
    EXPECT_STREQ(title, L"ZANT Help");
    // Its contents tree is there even where no page can be shown (a Wine without its HTML engine).
    EXPECT_NE(program.WaitForWindow([&] { return FindChild(help, L"SysTreeView32"); }, 10000), nullptr);
    PumpFor(500);
    program.KeepPicture(L"zant_f1_options_help", help);

    PostMessageW(help, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PressButton(options, L"&Cancel"));
    EXPECT_TRUE(program.Close());
}

}  // namespace
