// Generator of folder-tree pairs for the benchmarks: a left and a right tree of the same shape
// with a few percent of each kind of difference (single files on either side, a newer file on
// either side, a different size) and a few folders on one side only.
//
// A finished pair carries a marker file naming its shape; a pair with a matching marker is reused,
// so the large trees are written once per machine.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "bench/BenchSupport.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

struct TTreeShape {
    uint32_t Folders = 1000;      // folders per side, the roots not counted
    uint32_t FilesPerFolder = 100;
    uint32_t OneSidedFolders = 10;  // extra folders on each side only
};

struct TTreePair {
    std::wstring Left, Right;  // roots with their trailing backslash
};

namespace treegen {

constexpr uint64_t kBaseTime = 132223104000000000ull;  // 2020
constexpr int64_t kHour = 36000000000ll;

// Writes a file of `size` bytes with the given last-write time.
inline bool WriteBenchFile(const std::wstring& path, uint32_t size, uint64_t time) {
    HANDLE h = CreateFileW(LongPathName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    static const std::string bytes(1 << 16, 'z');
    bool ok = true;
    for (uint32_t left = size; left > 0 && ok;) {
        const DWORD n = left < bytes.size() ? left : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        ok = ::WriteFile(h, bytes.data(), n, &written, nullptr) && written == n;
        left -= n;
    }
    FILETIME ft{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    ok = ok && SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    return ok;
}

inline std::wstring FolderName(uint32_t i) {
    // Ten top folders, the rest spread below them.
    if (i < 10) return L"Top" + std::to_wstring(i) + L"\\";
    return L"Top" + std::to_wstring(i % 10) + L"\\Folder" + std::to_wstring(i) + L"\\";
}

inline std::wstring ShapeText(const TTreeShape& s) {
    return std::to_wstring(s.Folders) + L"x" + std::to_wstring(s.FilesPerFolder) + L"+" +
           std::to_wstring(s.OneSidedFolders);
}

}  // namespace treegen

// Makes (or finds ready) the pair under base (with its trailing backslash).
inline bool MakeTreePair(const std::wstring& base, const TTreeShape& shape, TTreePair& pair) {
    using namespace treegen;
    pair.Left = base + L"L\\";
    pair.Right = base + L"R\\";
    const std::wstring marker = base + L"ready_" + ShapeText(shape) + L".txt";
    if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD code;
    std::fprintf(stderr, "generating the trees under %ls\n", base.c_str());
    if (!ForceFolders(pair.Left, code) || !ForceFolders(pair.Right, code)) return false;
    uint32_t n = 0;
    for (uint32_t d = 0; d < shape.Folders; ++d) {
        const std::wstring folder = FolderName(d);
        if (!ForceFolders(pair.Left + folder, code) || !ForceFolders(pair.Right + folder, code)) return false;
        for (uint32_t f = 0; f < shape.FilesPerFolder; ++f, ++n) {
            const std::wstring name = L"file_" + std::to_wstring(n) + (n % 3 ? L".txt" : L".dat");
            const uint32_t r = Mix(n) % 100;
            const uint32_t size = Mix(n * 7 + 1) % 2048;
            const uint64_t time = kBaseTime + static_cast<uint64_t>(n) * 10000000ull;
            bool ok = true;
            // 2 % of each kind: single left, single right, newer left, newer right, size differs.
            if (r != 2 && r != 3) ok = ok && WriteBenchFile(pair.Left + folder + name, size, time + (r == 4 || r == 5 ? kHour : 0));
            if (r != 0 && r != 1)
                ok = ok && WriteBenchFile(pair.Right + folder + name, size + (r == 8 || r == 9 ? 1 : 0),
                                     time + (r == 6 || r == 7 ? kHour : 0));
            if (!ok) return false;
        }
    }
    for (uint32_t d = 0; d < shape.OneSidedFolders; ++d) {
        for (int side = 0; side < 2; ++side) {
            const std::wstring folder = (side ? pair.Right : pair.Left) + L"Top0\\Only" +
                                        (side ? L"Right" : L"Left") + std::to_wstring(d) + L"\\";
            if (!ForceFolders(folder, code)) return false;
            for (uint32_t f = 0; f < 10; ++f)
                if (!WriteBenchFile(folder + L"single_" + std::to_wstring(f) + L".txt", 100, kBaseTime)) return false;
        }
    }
    if (!WriteBenchFile(marker, 0, kBaseTime)) return false;
    // On the disk before anything is timed on it, the marker with it.
    FlushToDisk(base);
    return true;
}

// The pair that the listing benchmarks share, so it is written once: 1,000 folders of 100 files
// a side, or 100 folders of 50 with --quick. base receives the folder that holds it.
inline bool MakeScanTreePair(bool quick, std::wstring& base, TTreePair& pair) {
    TTreeShape shape;
    if (quick) {
        shape.Folders = 100;
        shape.FilesPerFolder = 50;
        shape.OneSidedFolders = 2;
    }
    base = quick ? L"C:\\zant_bench\\scan_quick\\" : L"C:\\zant_bench\\scan_100k\\";
    return MakeTreePair(base, shape, pair);
}

// Pairs of equal files of 1 to 8 MiB in two folders, for the content comparison.
inline bool MakeContentPair(const std::wstring& base, uint32_t count, TTreePair& pair) {
    using namespace treegen;
    pair.Left = base + L"CL\\";
    pair.Right = base + L"CR\\";
    const std::wstring marker = base + L"content_" + std::to_wstring(count) + L".txt";
    if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD code;
    if (!ForceFolders(pair.Left, code) || !ForceFolders(pair.Right, code)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = (1u + i % 8) << 20;
        const std::wstring name = L"blob_" + std::to_wstring(i) + L".bin";
        if (!WriteBenchFile(pair.Left + name, size, kBaseTime) || !WriteBenchFile(pair.Right + name, size, kBaseTime))
            return false;
    }
    if (!WriteBenchFile(marker, 0, kBaseTime)) return false;
    // On the disk before anything is timed on it, the marker with it.
    FlushToDisk(base);
    return true;
}
