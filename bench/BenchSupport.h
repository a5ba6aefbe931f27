// Timing helpers for the benchmarks: run the measured code and its baseline in turn and divide
// the medians, so a noisy machine shifts both alike.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

inline double BenchSeconds() {
    static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

inline double TimeOnce(const std::function<void()>& fn) {
    double t0 = BenchSeconds();
    fn();
    return BenchSeconds() - t0;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs measured and baseline alternately `reps` times; returns median(measured) / median(baseline).
// Every other round runs the measured code first, so neither side always comes right after the
// other (and after whatever the other left the machine doing).
inline double MedianRatio(const std::function<void()>& measured, const std::function<void()>& baseline, int reps,
                          double* measuredMedian = nullptr, double* baselineMedian = nullptr) {
    std::vector<double> m, b;
    for (int i = 0; i < reps; ++i) {
        if (i % 2) m.push_back(TimeOnce(measured));
        b.push_back(TimeOnce(baseline));
        if (i % 2 == 0) m.push_back(TimeOnce(measured));
    }
    double mm = Median(m), bm = Median(b);
    if (measuredMedian) *measuredMedian = mm;
    if (baselineMedian) *baselineMedian = bm;
    return bm > 0 ? mm / bm : 0;
}

// A cheap integer hash, for generated names, sizes and times that repeat from run to run.
inline uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline bool BenchQuick(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) return true;
    return false;
}

// Whether this process was started by MakeFixtureApart to write the benchmark's trees.
inline bool FixtureRun(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "--generate") == 0; }

// Starts this benchmark again with --generate (and --quick) and waits for it to write its trees,
// so that a first run measures in a process like that of every later run, not in one whose heap
// and handles grew by writing them. True when that process succeeded.
inline bool MakeFixtureApart(bool quick) {
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return false;
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --generate" + (quick ? L" --quick" : L"");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0;
}

// One figure a line, "name: value".
inline void PrintFigure(const char* name, double value) {
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

// Calls file for every file below a folder (given with its trailing backslash) and, once its
// content is done, folder for every folder below it; both take the whole path.
inline void ForEachBelow(const std::wstring& folder, const std::function<void(const std::wstring&)>& file,
                         const std::function<void(const std::wstring&)>& subfolder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ForEachBelow(folder + name + L"\\", file, subfolder);
            subfolder(folder + name);
        } else {
            file(folder + name);
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

// Flushes every file below a folder (given with its trailing backslash) by its own handle.
inline void FlushFilesBelow(const std::wstring& folder) {
    ForEachBelow(
        folder,
        [](const std::wstring& path) {
            HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            if (f == INVALID_HANDLE_VALUE) return;
            FlushFileBuffers(f);
            CloseHandle(f);
        },
        [](const std::wstring&) {});
}

// Puts what a benchmark wrote below folder (with its trailing backslash) on the disk, so that the
// host's write-back of a new fixture does not land in a timed run. Under Wine one sync of the
// host's file system does it in a fraction of a second where a flush per file takes milliseconds
// each. Wine starts a host program by its path but hands back no process to wait for, so the
// shell leaves sync's exit code in a file, renamed into place once written. Where no host shell
// answers (Windows), each file is flushed.
inline void FlushToDisk(const std::wstring& folder) {
    const std::wstring done = folder + L"zant_bench_synced";
    DeleteFileW(done.c_str());
    std::wstring cmd = L"/bin/sh -c \"sync -f .; echo $? > zant_bench_sync.tmp; mv zant_bench_sync.tmp zant_bench_synced\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &si, &pi)) {
        FlushFilesBelow(folder);
        return;
    }
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    const double start = BenchSeconds();
    while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Under the load of other writers a sync can take minutes; the figures go on without it.
        if (BenchSeconds() - start > 900) {
            std::fprintf(stderr, "no sync of %ls came back\n", folder.c_str());
            return;
        }
        Sleep(5);
    }
    char code[16] = {};
    HANDLE h = CreateFileW(done.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (h != INVALID_HANDLE_VALUE) {
        ReadFile(h, code, sizeof code - 1, &got, nullptr);
        CloseHandle(h);
    }
    if (code[0] != '0') std::fprintf(stderr, "the sync of %ls failed (%s)\n", folder.c_str(), code);
    DeleteFileW(done.c_str());
}

// Deletes everything below a folder (given with its trailing backslash); the folder stays.
inline void EmptyFolder(const std::wstring& folder) {
    ForEachBelow(
        folder, [](const std::wstring& path) { DeleteFileW(path.c_str()); },
        [](const std::wstring& path) { RemoveDirectoryW(path.c_str()); });
}

// The trees of the synchronisation benchmarks, in a new folder of the temp folder: src holds
// `files` files of `size` bytes spread over `folders` folders, dst and logs are empty.
struct TSyncBenchTree {
    std::wstring Root, Src, Dst, Logs;
    std::vector<std::wstring> Names;  // the files, relative to the roots
    int Folders = 0;
    // The baseline: the platform's safe copy of every file into dst, the folders made first, then
    // CopyFileW to a temporary name and MoveFileExW over the target.
    void PlatformCopy() const {
        for (int d = 0; d < Folders; ++d) CreateDirectoryW((Dst + L"dir" + std::to_wstring(d)).c_str(), nullptr);
        for (const std::wstring& name : Names) {
            const std::wstring target = Dst + name;
            const std::wstring temp =
                target.substr(0, target.rfind(L'\\') + 1) + L"~tmp~" + name.substr(name.rfind(L'\\') + 1);
            CopyFileW((Src + name).c_str(), temp.c_str(), TRUE);
            MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
    }
};

inline TSyncBenchTree MakeSyncBenchTree(const std::wstring& tag, int folders, int files, size_t size) {
    TSyncBenchTree t;
    t.Folders = folders;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    t.Root = std::wstring(tmp) + L"zant_bench_" + tag + L"_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    t.Src = t.Root + L"src\\";
    t.Dst = t.Root + L"dst\\";
    t.Logs = t.Root + L"logs\\";
    for (const std::wstring& f : {t.Root, t.Src, t.Dst, t.Logs}) CreateDirectoryW(f.c_str(), nullptr);
    std::vector<char> data(size);
    for (int d = 0; d < folders; ++d) CreateDirectoryW((t.Src + L"dir" + std::to_wstring(d)).c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        t.Names.push_back(L"dir" + std::to_wstring(i % folders) + L"\\file" + std::to_wstring(i) + L".bin");
        for (size_t k = 0; k < size; k += 4096) data[k] = char(Mix(uint32_t(i + k)));
        HANDLE h = CreateFileW((t.Src + t.Names.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), DWORD(size), &done, nullptr);
        CloseHandle(h);
    }
    FlushToDisk(t.Root);
    return t;
}
