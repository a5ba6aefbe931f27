// A result store filled in memory, as a scan of two like trees would leave it: files in leaf
// folders of two levels, most names paired, some on one side only, names of varied length and
// extension. For the benchmarks that need a large comparison without the disk.
#pragma once

#include "engine/ZANT_unit_CmpList.h"

#include <cstdint>
#include <cwchar>
#include <string>

namespace StoreGen {

constexpr int kFilesPerFolder = 100;
constexpr int kLeavesPerFolder = 32;
constexpr uint64_t kTime = 133000000000000000ull;

inline uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// `files` records in all, half a side; the folder sort has work to do.
inline bool FillStore(TScanData& s, int files) {
    static const wchar_t* const exts[] = {L".txt", L".doc", L"", L".c", L".jpeg"};
    const int perSide = files / 2;
    const int leaves = (perSide + kFilesPerFolder - 1) / kFilesPerFolder;
    uint32_t state = 2463534242u;
    int firstDir[2];
    for (uint8_t side = 0; side < 2; ++side) {
        firstDir[side] = static_cast<int>(s.lstDir.Count());
        if (s.AddDir(0, -1, 0, side == 0 ? L"C:\\Left\\" : L"D:\\Right\\", side)) return false;
    }
    WIN32_FIND_DATAW fd{};
    fd.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    int added[2] = {0, 0};
    int parent[2] = {-1, -1};
    for (int leaf = 0; leaf < leaves; ++leaf) {
        const std::wstring top = L"D" + std::to_wstring(leaf / kLeavesPerFolder);
        const std::wstring path = top + L"\\S" + std::to_wstring(leaf % kLeavesPerFolder);
        int dir[2];
        for (uint8_t side = 0; side < 2; ++side) {
            if (leaf % kLeavesPerFolder == 0) {
                parent[side] = static_cast<int>(s.lstDir.Count());
                if (s.AddDir(0, firstDir[side], 1, top, side)) return false;
            }
            dir[side] = static_cast<int>(s.lstDir.Count());
            if (s.AddDir(0, parent[side], 2, path, side)) return false;
        }
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const uint32_t r = NextRandom(state);
            std::wstring name = L"n" + std::to_wstring(r % 100000) + (r & 0x100 ? L"-x" : L"") + exts[(r >> 12) % 5];
            const int which = (r >> 20) % 10;  // 0: left only, 1: right only, else both
            const uint64_t size = r % 50000;
            for (uint8_t side = 0; side < 2; ++side) {
                if ((which == 0 && side == 1) || (which == 1 && side == 0) || added[side] >= perSide) continue;
                const uint64_t time = kTime + (side == 1 && (r & 0x3000) == 0 ? 36000000000ull : 0);
                fd.nFileSizeLow = static_cast<DWORD>(size + (side == 1 && (r & 0xC000) == 0 ? 1 : 0));
                fd.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(time);
                fd.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(time >> 32);
                wcsncpy(fd.cFileName, name.c_str(), MAX_PATH - 1);
                fd.cFileName[MAX_PATH - 1] = 0;
                if (s.AddFile(dir[side], side, fd)) return false;
                ++added[side];
            }
        }
    }
    return s.PackScannedDirs() == 0 && s.PackScanned() == 0 && s.PreparelstNameUpper() == 0 && s.PrepareSortlstDir() == 0 &&
           s.PrepareSortlstFile(false, 36000000000ull, 36000000000ull) == 0;
}

}  // namespace StoreGen
