// The baseline of the listing benchmarks: a bare FindFirstFileW/FindNextFileW walk of a tree.
#pragma once

#include "base/BKM_BaseFunctions.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <thread>

// Breadth-first walk of one tree; returns the number of entries met.
inline uint64_t BareWalk(const std::wstring& root) {
    uint64_t entries = 0;
    std::deque<std::wstring> folders{root};
    WIN32_FIND_DATAW fd;
    while (!folders.empty()) {
        const std::wstring folder = std::move(folders.front());
        folders.pop_front();
        HANDLE h = FindFirstFileW(LongPathName(folder + L"*.*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (fd.cFileName[0] == L'.' &&
                    (fd.cFileName[1] == 0 || (fd.cFileName[1] == L'.' && fd.cFileName[2] == 0)))
                    continue;
                folders.push_back(folder + fd.cFileName + L"\\");
            }
            ++entries;
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return entries;
}

// Both trees of a pair, one after the other.
inline uint64_t BareWalkBoth(const std::wstring& left, const std::wstring& right) {
    return BareWalk(left) + BareWalk(right);
}

// Both trees at once, a thread per side: Wine lists two folders in parallel, so this is the
// fastest listing of a pair here.
inline uint64_t BareWalkTwoSides(const std::wstring& left, const std::wstring& right) {
    uint64_t l = 0, r = 0;
    std::thread a([&] { l = BareWalk(left); });
    std::thread b([&] { r = BareWalk(right); });
    a.join();
    b.join();
    return l + r;
}
