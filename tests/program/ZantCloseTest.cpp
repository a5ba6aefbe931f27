// The ways zant.exe is closed from outside, each one through the main window's closing: a task
// list's "end task" (a close of the hidden application window), the end of the Windows session
// whether or not the program was asked first. The settings are saved on each way (the default
// settings save on closing) and the program ends by itself.
#include "tests/program/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hidden top-level window that owns the main window.
HWND ApplicationWindowOf(DWORD pid) {
    struct TFind {
        DWORD Pid;
        HWND Found;
    } find{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<TFind*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (owner != f->Pid || std::wstring(cls) != L"TZantApplication") return TRUE;
            f->Found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

TEST(ZantClose, EndTaskClosesTheHiddenApplicationWindowAndTheProgramClosesItsOwnWay) {
    TTempDir dir(L"zantclose");
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started());
    HWND app = ApplicationWindowOf(program.Info.dwProcessId);
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(SettingsSaved());
    PostMessageW(app, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.EndsByItself()) << "still running, or ended with a failure";
    EXPECT_TRUE(SettingsSaved());
}

// At the end of the session the process goes as soon as its windows answered WM_ENDSESSION: by
// then the settings are saved, whether the program was asked first (a log-off) or not (the
// question went unanswered or was not waited for).
TEST(ZantClose, TheEndOfTheSessionSavesTheSettingsBeforeTheProgramIsLetGo) {
    struct TCase {
        const char* Name;
        bool Asked;
    } cases[] = {{"asked first", true}, {"not asked", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir(L"zantsession");
        TProgram program(dir, "");
        ASSERT_TRUE(program.Started());
        ASSERT_FALSE(SettingsSaved());
        DWORD_PTR answer = 0;
        if (c.Asked) {
            ASSERT_TRUE(SendMessageTimeoutW(program.Main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000,
                                            &answer));
            EXPECT_EQ(answer, 1u) << "the program refused to let the session end";
        }
        ASSERT_TRUE(SendMessageTimeoutW(program.Main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &answer) ||
                    !IsWindow(program.Main));
        EXPECT_TRUE(SettingsSaved()) << "nothing saved when the session let the program go";
        EXPECT_TRUE(program.EndsByItself());
    }
}

}  // namespace
