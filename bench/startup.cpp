// Start-up of zant.exe against a minimal program that shows one window, both started the same way
// under the same Wine in this run: from the process start until the main window is shown and its
// first paint is done. Also the program's private bytes once it is up.
//   startup_vs_hello_ratio: median zant start / median minimal start
//   startup_private_mb: private bytes of zant.exe after its start, in MB
#include "base/BKM_BaseFunctions.h"
#include "bench/BenchSupport.h"

#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t KHelloClass[] = L"ZantBenchHello";

LRESULT CALLBACK HelloProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            TextOutW(dc, 10, 10, L"Hello", 5);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

// The baseline: one window, shown, painted, closed on WM_CLOSE.
int RunHello() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HelloProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = KHelloClass;
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, KHelloClass, L"Hello", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}

std::wstring UnixToWine(const wchar_t* path) {
    std::wstring p = std::wstring(L"Z:") + path;
    for (wchar_t& c : p)
        if (c == L'/') c = L'\\';
    return p;
}

struct TSearch {
    DWORD Pid;
    const wchar_t* Class;
    HWND Found;
};

HWND FindShownWindow(DWORD pid, const wchar_t* cls) {
    TSearch s{pid, cls, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (owner == s->Pid && wcscmp(name, s->Class) == 0 && IsWindowVisible(w) &&
                GetWindowTextLengthW(w) > 0) {
                s->Found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.Found;
}

struct TStart {
    double Seconds = 0;
    double PrivateMB = 0;
    bool Ok = false;
};

// Starts the program, waits until its window is shown and painted, measures, closes it.
TStart StartOnce(const std::wstring& exe, const std::wstring& args, const wchar_t* cls, const std::wstring& folder) {
    TStart r;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"" + args;
    double t0 = BenchSeconds();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &pi))
        return r;
    WaitForInputIdle(pi.hProcess, 60000);
    HWND w = nullptr;
    for (int i = 0; i < 60000 && !w; ++i) {
        w = FindShownWindow(pi.dwProcessId, cls);
        if (!w) Sleep(1);
    }
    if (w) {
        // Its first paint: done once the window has nothing left to paint.
        UpdateWindow(w);
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
        r.Seconds = BenchSeconds() - t0;
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        // Private bytes; Wine reports them as the page-file usage and leaves PrivateUsage 0.
        if (GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
            r.PrivateMB = static_cast<double>(pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage) /
                          (1024.0 * 1024.0);
        r.Ok = true;
    }
    // Ended, not closed: a closing zant.exe would save its settings into the user's profile.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

void RemoveTreeOf(const std::wstring& path) {
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hello") == 0) return RunHello();
    bool quick = BenchQuick(argc, argv);
    int reps = quick ? 3 : 7;

    const std::wstring self = ModuleFileName();
    // zant.exe in a folder of its own.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"zant_bench_startup_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring exe = folder + L"zant.exe";
    if (!CopyFileW(UnixToWine(ZANT_EXE_UNIX_PATH).c_str(), exe.c_str(), FALSE)) {
        std::fprintf(stderr, "startup: zant.exe not found\n");
        return 1;
    }
    FlushToDisk(folder);

    // One start of each first, so that neither pays for Wine's first loading of the libraries.
    StartOnce(exe, L"", L"ZantWindow", folder);
    StartOnce(self, L" --hello", KHelloClass, folder);
    std::vector<double> zant, hello, privateMB;
    for (int i = 0; i < reps; ++i) {
        TStart h = StartOnce(self, L" --hello", KHelloClass, folder);
        TStart z = StartOnce(exe, L"", L"ZantWindow", folder);
        if (!h.Ok || !z.Ok) {
            std::fprintf(stderr, "startup: a program did not show its window\n");
            RemoveTreeOf(folder.substr(0, folder.size() - 1));
            return 1;
        }
        hello.push_back(h.Seconds);
        zant.push_back(z.Seconds);
        privateMB.push_back(z.PrivateMB);
    }
    RemoveTreeOf(folder.substr(0, folder.size() - 1));
    double ratio = Median(zant) / Median(hello);
    std::printf("startup_vs_hello_ratio: %.2f\n", ratio);
    std::printf("startup_private_mb: %.1f\n", Median(privateMB));
    std::fprintf(stderr, "startup: zant %.3f s, minimal window %.3f s (medians of %d)\n", Median(zant), Median(hello),
                 reps);
    return 0;
}
