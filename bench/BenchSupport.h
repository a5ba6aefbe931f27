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
inline double MedianRatio(const std::function<void()>& measured, const std::function<void()>& baseline, int reps,
                          double* measuredMedian = nullptr, double* baselineMedian = nullptr) {
    std::vector<double> m, b;
    for (int i = 0; i < reps; ++i) {
        b.push_back(TimeOnce(baseline));
        m.push_back(TimeOnce(measured));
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

// One figure a line, "name: value".
inline void PrintFigure(const char* name, double value) {
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

// Deletes everything below a folder (given with its trailing backslash); the folder stays.
inline void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            EmptyFolder(folder + name + L"\\");
            RemoveDirectoryW((folder + name).c_str());
        } else {
            DeleteFileW((folder + name).c_str());
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}
