// zant.exe started as a user starts it, watched and closed from outside. The test runs in a Wine
// prefix of its own (own_prefix.sh), so the settings file it checks is nobody else's.
#include "tests/common/TestSupport.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring BuiltProgram() {
    // The build folder seen through Wine's drive for the root of the Unix file system.
    std::wstring path = L"Z:" ZANT_EXE_UNIX_PATH;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::wstring SettingsFile() {
    wchar_t folder[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, FALSE);
    return std::wstring(folder) + L"\\Brockmyr\\ZANT\\zant.ini";
}

// Waits, answering messages meanwhile: a starting program may broadcast and wait for every window.
void PumpFor(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        DWORD now = GetTickCount();
        if (static_cast<int>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

// The started program; ended by force if a check failed before it closed.
struct TChild {
    PROCESS_INFORMATION Info{};
    ~TChild() {
        if (!Info.hProcess) return;
        if (WaitForSingleObject(Info.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(Info.hProcess, 1);
        CloseHandle(Info.hThread);
        CloseHandle(Info.hProcess);
    }
};

struct TSearch {
    DWORD Pid;
    HWND Main;
    int Visible;
};

TSearch FindWindows(DWORD pid) {
    TSearch s{pid, nullptr, 0};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != s->Pid) return TRUE;
            if (IsWindowVisible(w)) ++s->Visible;
            wchar_t cls[64] = {}, text[64] = {};
            GetClassNameW(w, cls, 64);
            GetWindowTextW(w, text, 64);
            if (wcscmp(cls, L"ZantWindow") == 0 && wcscmp(text, L"Zantwell 2018") == 0) s->Main = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s;
}

TEST(ZantExe, StartsShowsItsWindowAndClosesWritingItsSettings) {
    TTempDir dir(L"zantexe");
    std::wstring exe = dir / L"zant.exe";
    ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), exe.c_str(), FALSE)) << GetLastError();
    std::wstring ini = SettingsFile();
    DeleteFileW(ini.c_str());

    STARTUPINFOW si{};
    si.cb = sizeof si;
    TChild child;
    std::wstring cmd = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(), &si,
                               &child.Info))
        << GetLastError();
    WaitForInputIdle(child.Info.hProcess, 60000);
    TSearch found{};
    for (int i = 0; i < 600; ++i) {
        found = FindWindows(child.Info.dwProcessId);
        if (found.Main && IsWindowVisible(found.Main)) break;
        PumpFor(100);
    }
    HWND main = found.Main;
    ASSERT_NE(main, nullptr) << "no main window";
    EXPECT_TRUE(IsWindowVisible(main));
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0) << "not responding";
    // The splash went when the main window showed: the main window is the only one visible.
    EXPECT_EQ(FindWindows(child.Info.dwProcessId).Visible, 1);

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(child.Info.hProcess, 60000), WAIT_OBJECT_0) << "still running";
    DWORD code = 1;
    GetExitCodeProcess(child.Info.hProcess, &code);
    EXPECT_EQ(code, 0u);

    // The default settings save on closing: the file holds the window's place.
    std::string text;
    ASSERT_TRUE(ReadTestFile(ini, text)) << "no zant.ini";
    size_t section = text.find("[MainForm]");
    ASSERT_NE(section, std::string::npos);
    for (const char* key : {"_Left=", "_Top=", "_Width=", "_Height="})
        EXPECT_NE(text.find(key, section), std::string::npos) << key;
}

}  // namespace
