// Inside the result store's view code: raw access to the records for the length of one call, and
// the small questions about folders, pairs and rows that the row builder and the marks share.
#pragma once

#include "engine/ZANT_unit_CmpList.h"

#include "base/BKM_BaseFunctions.h"

#include <cwchar>
#include <string>

namespace CmpView {

struct TStoreView {
    TCmpDirItem* Dirs;
    int32_t DirCount;
    TCmpFileItem* Files;
    int32_t FileCount;
    const wchar_t* NameD;
    const wchar_t* NameDUpper;
    const wchar_t* NameF;
    const wchar_t* NameFUpper;

    const wchar_t* FileUpper(const TCmpFileItem& f) const { return NameFUpper + f.NameOffset / 2; }
    const wchar_t* FileName(const TCmpFileItem& f) const { return NameF + f.NameOffset / 2; }
    bool ValidDir(int32_t d) const { return d >= 0 && d < DirCount; }
    bool ValidFile(int32_t f) const { return f >= 0 && f < FileCount; }
};

TStoreView ViewOf(const TScanData& s);

inline uint64_t FileTimeValue(const TCmpFileItem& f) {
    return (static_cast<uint64_t>(f.WriteTime.dwHighDateTime) << 32) | f.WriteTime.dwLowDateTime;
}

inline bool IsHeader(const TCmpRowItem& r) { return r.LeftFile < 0 && r.RightFile < 0; }

// The row's file on one side; none when the index is not a file record.
inline const TCmpFileItem* FileOfRow(const TStoreView& v, const TCmpRowItem& r, bool left) {
    const int32_t f = left ? r.LeftFile : r.RightFile;
    return v.ValidFile(f) ? &v.Files[f] : nullptr;
}

// The row's left file, else its right file; none for a header row.
inline const TCmpFileItem* LeadFileOfRow(const TStoreView& v, const TCmpRowItem& r) {
    const TCmpFileItem* f = FileOfRow(v, r, true);
    return f ? f : FileOfRow(v, r, false);
}

// The mark a pair row gets from its state: equality, content result and which file is newer.
uint8_t PairDefaultMark(uint16_t flags, uint32_t rules, uint64_t leftTime, uint64_t rightTime);
// The same for any file row of the grid (a single file is copied to the other side).
uint8_t RowDefaultMark(const TStoreView& v, const TCmpRowItem& r, uint32_t rules);

// The two records of a file pair are neighbours of opposite sides in one folder pair.
inline bool IsPairStart(const TStoreView& v, int32_t k) {
    if (k + 1 >= v.FileCount) return false;
    const TCmpFileItem& a = v.Files[k];
    const TCmpFileItem& b = v.Files[k + 1];
    return (a.Flags & cfPaired) && (b.Flags & cfPaired) && a.DirPairId == b.DirPairId && a.Side != b.Side;
}

// The other side's record of a paired folder, -1 when the folder is on one side only.
inline int32_t FolderPartner(const TStoreView& v, int32_t d) {
    if (!v.ValidDir(d) || !v.Dirs[d].Paired) return -1;
    const int32_t id = v.Dirs[d].PairId;
    if (id != d) return v.ValidDir(id) ? id : -1;
    return d + 1 < v.DirCount && v.Dirs[d + 1].PairId == d ? d + 1 : -1;
}

inline bool IsRoot(const TStoreView& v, int32_t d) { return v.ValidDir(d) && v.Dirs[d].Parent == -1; }

// Records 0 and 1: the two roots of the first folder pair.
inline bool IsTopFolder(const TStoreView& v, int32_t d) {
    return (d == 0 || d == 1) && IsRoot(v, d) && v.Dirs[d].PairIndex == v.Dirs[0].PairIndex;
}

// Nearest ancestor that has a navigator row; -1 when none. Parents sort before their children,
// which bounds the walk.
inline int32_t NearestShownAncestor(const TStoreView& v, int32_t d) {
    for (int32_t p = v.Dirs[d].Parent; p >= 0 && p < d; d = p, p = v.Dirs[p].Parent)
        if (v.Dirs[p].TreeRow != -1) return p;
    return -1;
}

// A folder's path relative to its root (empty for a root), without its trailing backslash.
inline const wchar_t* RelPath(const TStoreView& v, int32_t d, bool upper, uint32_t& bytes) {
    if (IsRoot(v, d)) {
        bytes = 0;
        return L"";
    }
    const wchar_t* p = (upper ? v.NameDUpper : v.NameD) + v.Dirs[d].NameOffset / 2;
    bytes = v.Dirs[d].NameLength;
    return p;
}

} // namespace CmpView
