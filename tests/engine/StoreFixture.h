// Result stores made of fabricated records, as a scan would leave them, and a compact text of the
// grid rows that the view tests compare whole.
#pragma once

#include "engine/ZANT_unit_CmpList.h"

#include "base/BKM_BaseFunctions.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

// 100 ns units
constexpr uint64_t kSecond = 10000000ull;
constexpr uint64_t kHour = 3600 * kSecond;
constexpr uint64_t kBaseTime = 133000000000000000ull;  // a date in 2022

class TStoreBuilder {
public:
    explicit TStoreBuilder(TScanData& store) : S(store) {}

    int Root(int32_t pair, uint8_t side, const std::wstring& path) { return Add(pair, -1, 0, path, side); }

    // A folder below parent; rel is its path relative to the root, e.g. L"Docs\\Letters".
    int Dir(int parent, const std::wstring& rel) {
        const TInfo& p = Info[static_cast<size_t>(parent)];
        return Add(p.Pair, parent, p.Depth + 1, rel, p.Side);
    }

    void File(int dir, const std::wstring& name, uint64_t size, uint64_t time = kBaseTime, uint32_t attr = 0) {
        WIN32_FIND_DATAW fd{};
        fd.dwFileAttributes = attr ? attr : FILE_ATTRIBUTE_ARCHIVE;
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size);
        fd.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(time);
        fd.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(time >> 32);
        wcsncpy(fd.cFileName, name.c_str(), MAX_PATH - 1);
        Codes.push_back(S.AddFile(dir, Info[static_cast<size_t>(dir)].Side, fd));
    }

    // Packs, upper-cases, sorts and pairs as the scan does; false when any step failed.
    bool Finish(int64_t dstShift = kHour, int64_t hourShift = kHour) {
        S.PackedBytes = 0;
        Codes.push_back(S.PackScannedDirs());
        Codes.push_back(S.PackScanned());
        Codes.push_back(S.PreparelstNameUpper());
        Codes.push_back(S.PrepareSortlstDir());
        Codes.push_back(S.PrepareSortlstFile(false, dstShift, hourShift));
        for (DWORD c : Codes)
            if (c) return false;
        return true;
    }

private:
    struct TInfo {
        int32_t Pair;
        uint16_t Depth;
        uint8_t Side;
    };

    int Add(int32_t pair, int parent, uint16_t depth, const std::wstring& path, uint8_t side) {
        Codes.push_back(S.AddDir(pair, parent, depth, path, side));
        Info.push_back({pair, depth, side});
        return static_cast<int>(Info.size()) - 1;
    }

    TScanData& S;
    std::vector<TInfo> Info;
    std::vector<DWORD> Codes;
};

// One line per grid row: "[rel\]" for a header row (its kind after a blank), else
// "left|right kind/mark" with "-" for a missing file and "*" after a selected row.
inline std::string GridText(const TScanData& s) {
    std::string out;
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    for (int32_t row = 1; row <= s.RowCount(); ++row) {
        if (s.IsFolderRow(row)) {
            out += "[" + narrow(s.GetRowRelPath(row)) + "] " + std::to_string(s.GetRowKind(row));
        } else {
            std::wstring l = s.GetRowFileName(row, true), r = s.GetRowFileName(row, false);
            out += (l.empty() ? "-" : narrow(l)) + "|" + (r.empty() ? "-" : narrow(r)) + " " +
                   std::to_string(s.GetRowKind(row)) + "/" + std::to_string(s.GetRowMark(row));
            if (s.GetRowSelected(row)) out += "*";
        }
        out += "\n";
    }
    return out;
}

// Grid row of the row holding a file of that name on either side; -1 when none.
inline int32_t RowOf(const TScanData& s, const std::wstring& name) {
    for (int32_t row = 1; row <= s.RowCount(); ++row)
        if (s.GetRowFileName(row, true) == name || s.GetRowFileName(row, false) == name) return row;
    return -1;
}

// The arguments of BuildRows, with the main window's defaults: one pair, grid, date view.
struct TRowsCall {
    uint8_t Rules = 0x5B;
    uint8_t Show = 0xDF;
    TTableSort Sort{};
    bool SinglePair = true;
    bool ContentView = false;
    bool ToGrid = true;
    bool Restore = true;
    bool General = true;
    uint8_t FilterMask = 1;
    int32_t ContentMode = 101;
    int32_t DateMode = 1;

    DWORD Run(TScanData& s) const {
        return s.BuildRows(Rules, Show, Sort, SinglePair, ContentView, ToGrid, Restore, General, FilterMask,
                           ContentMode, DateMode);
    }
};

// Gives both records of the pair of that upper-cased name a content result, as the content
// comparison does.
inline void SetContentResult(TScanData& s, const std::wstring& upperName, bool equal) {
    for (uint32_t k = 0; k < s.lstFile.Count(); ++k) {
        TCmpFileItem& f = s.lstFile[k];
        if (std::wstring(s.FileNameUpper(k), f.NameLength / 2) == upperName)
            f.Flags |= equal ? cfContentEqual : cfContentDiffer;
    }
}
