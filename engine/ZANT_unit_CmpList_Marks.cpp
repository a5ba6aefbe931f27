// Marks and selection of the grid rows, keeping them across a rebuild or a refresh, the file
// filter bits, the statistics and the remembered row.
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_CmpList_View.h"

#include <cwchar>
#include <string_view>

using namespace CmpView;

namespace {

// The mark of a kind that copies nothing.
uint8_t NoActionMark(uint8_t kind) {
    switch (kind) {
    case ckDifferent | ckContentEqual: return mkNoneContentEqual;
    case ckDifferent | ckContentDiffer:
    case ckEqual | ckContentDiffer: return mkNoneContentDiffer;
    default: return mkNone;
    }
}

bool HasFile(const TCmpRowItem& r) { return !IsHeader(r); }

bool MarkedEqual(const TCmpRowItem& r) { return r.Mark == mkEqual || r.Mark == mkEqualContent; }

uint8_t MarkFromSide(const TCmpRowItem& r, bool left) {
    if ((left ? r.LeftFile : r.RightFile) < 0) return mkNone;
    switch (r.Kind) {
    case ckEqual:
    case ckEqual | ckContentEqual: return r.Mark;
    default: return left ? mkLeftToRight : mkRightToLeft;
    }
}

struct TTimeRules {
    bool TwoSeconds, Hour, Dst;
};

uint8_t MarkByDate(const TCmpRowItem& r, const TStoreView& v, bool newerToOlder, const TTimeRules& rules) {
    switch (r.Kind) {
    case ckSingle: return r.LeftFile >= 0 ? mkLeftToRight : mkRightToLeft;
    case ckEqual: return mkEqual;
    case ckEqual | ckContentEqual: return mkEqualContent;
    case ckEqual | ckContentDiffer: return mkNoneContentDiffer;
    default: break;
    }
    const uint16_t f = r.Flags;
    const bool timesEqual = (f & cfSameTime) || (rules.TwoSeconds && (f & cfTime2s)) ||
                            (rules.Dst && (f & cfTimeDst)) || (rules.Hour && (f & cfTimeHour));
    if (timesEqual || !v.ValidFile(r.LeftFile) || !v.ValidFile(r.RightFile)) return NoActionMark(r.Kind);
    const bool leftNewer = FileTimeValue(v.Files[r.LeftFile]) > FileTimeValue(v.Files[r.RightFile]);
    return leftNewer == newerToOlder ? mkLeftToRight : mkRightToLeft;
}

void AddCount(int32_t& count, uint64_t& bytes, uint64_t size) {
    ++count;
    bytes += size;
}

// A row's part of the kept figures, as CalcListStats counts it.
void AddRowFigures(const TStoreView& v, const TCmpRowItem& r, TRowFigures& figures, int32_t sign) {
    for (int side = 0; side < 2; ++side) {
        const int32_t fi = side == 0 ? r.LeftFile : r.RightFile;
        if (!v.ValidFile(fi) || v.Files[fi].Side != side) continue;
        if (r.Mark == (side == 0 ? mkLeftToRight : mkRightToLeft)) figures.Marked[side] += sign;
        if (r.Selected == 1) figures.Selected[side] += sign;
    }
}

} // namespace

TCmpRowItem* TScanData::GridRows() { return lstShadow.Data(); }

void TScanData::CycleRowMark(int32_t row) {
    if (!GridRow(row)) return;
    TCmpRowItem& r = GridRows()[row - 1];
    if (!HasFile(r)) return;
    UncountRow(r);
    const uint8_t m = r.Mark;
    switch (r.Kind) {
    case ckSingle:
        if (r.LeftFile >= 0) r.Mark = m == mkNone ? mkLeftToRight : mkNone;
        else r.Mark = m == mkNone ? mkRightToLeft : mkNone;
        break;
    case ckDifferent:
    case ckDifferent | ckContentEqual:
    case ckDifferent | ckContentDiffer:
    case ckEqual | ckContentDiffer: {
        const uint8_t rest = NoActionMark(r.Kind);
        r.Mark = m == rest ? mkLeftToRight : m == mkLeftToRight ? mkRightToLeft : rest;
        break;
    }
    default: break;
    }
    CountRow(r);
}

template <class Fn>
void TScanData::ForSelectedFileRows(Fn fn) {
    TCmpRowItem* rows = GridRows();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) {
        if (rows[i].Selected != 1 || !HasFile(rows[i])) continue;
        UncountRow(rows[i]);
        fn(rows[i]);
        CountRow(rows[i]);
    }
}

void TScanData::SetMarkFromLeft() {
    ForSelectedFileRows([](TCmpRowItem& r) { r.Mark = MarkFromSide(r, true); });
}

void TScanData::SetMarkFromRight() {
    ForSelectedFileRows([](TCmpRowItem& r) { r.Mark = MarkFromSide(r, false); });
}

void TScanData::ReverseMarks() {
    ForSelectedFileRows([](TCmpRowItem& r) {
        if (r.Kind == ckSingle) return;
        if (r.Mark == mkLeftToRight) r.Mark = mkRightToLeft;
        else if (r.Mark == mkRightToLeft) r.Mark = mkLeftToRight;
    });
}

void TScanData::ClearMarks(bool contentView) {
    ForSelectedFileRows([contentView](TCmpRowItem& r) {
        if (r.Mark == mkLeftToRight || r.Mark == mkRightToLeft) r.Mark = contentView ? NoActionMark(r.Kind) : mkNone;
    });
}

void TScanData::SetMarksByDate(bool newerToOlder, bool twoSecondRule, bool hourRule, bool dstRule) {
    const TStoreView v = ViewOf(*this);
    const TTimeRules rules{twoSecondRule, hourRule, dstRule};
    ForSelectedFileRows([&](TCmpRowItem& r) { r.Mark = MarkByDate(r, v, newerToOlder, rules); });
}

// File rows of one navigator folder: from its header row (the grid's first row for the top
// folder, which has none) up to the next header. Only rows of that folder count, so a navigator
// row standing for a root without files of its own reaches no other folder's files.
template <class Fn>
void TScanData::ForFolderRows(int32_t navRow, Fn fn) {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    if (!t) return;
    const TStoreView v = ViewOf(*this);
    const int32_t dir = t->Dir, partner = FolderPartner(v, dir);
    TCmpRowItem* rows = GridRows();
    const uint32_t count = lstShadow.Count();
    uint32_t i = t->FirstRow >= 2 ? static_cast<uint32_t>(t->FirstRow - 2) : 0;
    if (i < count && IsHeader(rows[i])) ++i;
    for (; i < count && !IsHeader(rows[i]); ++i)
        if (rows[i].Dir == dir || rows[i].Dir == partner) fn(rows[i]);
}

void TScanData::SetFolderMarks(int32_t action, int32_t navRow, bool twoSecondRule, bool hourRule, bool dstRule) {
    const TStoreView v = ViewOf(*this);
    const TTimeRules rules{twoSecondRule, hourRule, dstRule};
    ForFolderRows(navRow, [&](TCmpRowItem& r) {
        UncountRow(r);
        switch (action) {
        case 1:
            if (r.Mark == mkLeftToRight || r.Mark == mkRightToLeft) r.Mark = NoActionMark(r.Kind);
            break;
        case 2: r.Mark = MarkFromSide(r, true); break;
        case 3: r.Mark = MarkFromSide(r, false); break;
        case 7: r.Mark = MarkByDate(r, v, true, rules); break;
        default: break;
        }
        CountRow(r);
    });
}

void TScanData::ToggleSelectAll() {
    TCmpRowItem* rows = GridRows();
    const uint32_t count = lstShadow.Count();
    bool all = true;
    for (uint32_t i = 0; i < count && all; ++i)
        if (HasFile(rows[i]) && rows[i].Selected != 1) all = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!HasFile(rows[i])) continue;
        UncountRow(rows[i]);
        rows[i].Selected = all ? 0 : 1;
        CountRow(rows[i]);
    }
}

void TScanData::SetSelectedOutside(int32_t fromRow, int32_t toRow, bool value) {
    TCmpRowItem* rows = GridRows();
    const int32_t count = RowCount();
    for (int32_t row = 1; row <= count; ++row) {
        if (row >= fromRow && row <= toRow) continue;
        UncountRow(rows[row - 1]);
        rows[row - 1].Selected = value ? 1 : 0;
        CountRow(rows[row - 1]);
    }
}

void TScanData::StoreMarks() {
    const TStoreView v = ViewOf(*this);
    const TCmpRowItem* rows = GridRows();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) {
        for (int32_t f : {rows[i].LeftFile, rows[i].RightFile}) {
            if (!v.ValidFile(f)) continue;
            v.Files[f].StoredMark = rows[i].Mark;
            v.Files[f].StoredSelected = rows[i].Selected;
        }
    }
}

// Both stores hold their files in the pairing's order (pair, folder path, name, right side
// first), so one merge walk finds every file again.
void TScanData::CopyMarksFrom(const TScanData& old) {
    const TStoreView nv = ViewOf(*this), ov = ViewOf(old);
    if (nv.FileCount == 0 || ov.FileCount == 0) return;
    int32_t i = 0, j = 0, newDir = -1, oldDir = -1;
    int folderOrder = 0;
    while (i < nv.FileCount && j < ov.FileCount) {
        TCmpFileItem& a = nv.Files[i];
        const TCmpFileItem& b = ov.Files[j];
        if (!nv.ValidDir(a.DirIndex)) { ++i; continue; }
        if (!ov.ValidDir(b.DirIndex)) { ++j; continue; }
        const int32_t pa = nv.Dirs[a.DirIndex].PairIndex, pb = ov.Dirs[b.DirIndex].PairIndex;
        int c = pa < pb ? -1 : pa > pb ? 1 : 0;
        if (c == 0) {
            if (a.DirIndex != newDir || b.DirIndex != oldDir) {
                newDir = a.DirIndex;
                oldDir = b.DirIndex;
                uint32_t la = 0, lb = 0;
                const wchar_t* da = RelPath(nv, newDir, true, la);
                const wchar_t* db = RelPath(ov, oldDir, true, lb);
                folderOrder = ComparePathBuf(da, db, la, lb);
            }
            c = folderOrder;
        }
        if (c == 0) c = CompareWideBuf(nv.FileUpper(a), ov.FileUpper(b), a.NameLength, b.NameLength);
        if (c == 0 && a.Side != b.Side) c = a.Side > b.Side ? -1 : 1;  // right side first
        if (c < 0) { ++i; continue; }
        if (c > 0) { ++j; continue; }
        a.StoredMark = b.StoredMark;
        a.StoredSelected = b.StoredSelected;
        ++i;
        ++j;
    }
}

void TScanData::ApplyFileFilter(const TFileFilter& filter, uint8_t setBit, uint8_t keepBits) {
    const TStoreView v = ViewOf(*this);
    TFilterExtProcessor conditions;
    conditions.LoadFrom(filter);
    TFileSpecProcessor include, exclude;
    include.SetSpec(filter.Include);
    exclude.SetSpec(filter.Exclude);
    for (int32_t k = 0; k < v.FileCount; ++k) {
        TCmpFileItem& f = v.Files[k];
        const std::wstring_view name(v.FileUpper(f), f.NameLength / 2);
        const FILETIME time = f.WriteTime;
        const bool passes = (!conditions.Active() || conditions.Matches(f.Attributes, time, f.Size)) &&
                            include.MatchesUpper(name, true) &&
                            !(filter.bUseExclude && exclude.MatchesUpper(name, false));
        f.FilterBits = passes ? static_cast<uint8_t>(setBit | (f.FilterBits & keepBits))
                              : static_cast<uint8_t>(f.FilterBits & keepBits);
        if (!(f.FilterBits & 1)) f.StoredSelected = 0;
    }
    // A pair is shown when either of its files passes.
    for (int32_t k = 0; k + 1 < v.FileCount; ++k) {
        if (!IsPairStart(v, k)) continue;
        TCmpFileItem& a = v.Files[k];
        TCmpFileItem& b = v.Files[k + 1];
        a.FilterBits = b.FilterBits = a.FilterBits | b.FilterBits;
        a.StoredSelected = b.StoredSelected = (a.StoredSelected || b.StoredSelected) ? 1 : 0;
        ++k;
    }
}

void TScanData::CalcStats(bool fromGrid) { CalcListStats(fromGrid ? lstShadow : lstReport, LeftStats, RightStats); }

void TScanData::CalcListStats(const TRecordList<TCmpRowItem>& list, TCmpStats& left, TCmpStats& right) const {
    left = TCmpStats{};
    right = TCmpStats{};
    const TStoreView v = ViewOf(*this);
    const uint8_t rules = &list == &lstReport ? FReportRules : FGridRules;
    const TCmpRowItem* rows = list.Data();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const TCmpRowItem& r = rows[i];
        const bool equalMark = MarkedEqual(r);
        for (int side = 0; side < 2; ++side) {
            const int32_t fi = side == 0 ? r.LeftFile : r.RightFile;
            if (!v.ValidFile(fi) || v.Files[fi].Side != side) continue;
            const TCmpFileItem& f = v.Files[fi];
            TCmpStats& s = side == 0 ? left : right;
            AddCount(s.FileCount, s.FileBytes, f.Size);
            if (f.Flags == 0) AddCount(s.SingleCount, s.SingleBytes, f.Size);
            else if (!equalMark) {
                const uint8_t age = PairAge(f.Age, f.Flags, rules);
                if (age == agNewer) AddCount(s.NewerCount, s.NewerBytes, f.Size);
                else if (age == agOlder) AddCount(s.OlderCount, s.OlderBytes, f.Size);
                else if (age == agSameTime) AddCount(s.SameTimeCount, s.SameTimeBytes, f.Size);
            }
            if (r.Mark == (side == 0 ? mkLeftToRight : mkRightToLeft)) AddCount(s.MarkedCount, s.MarkedBytes, f.Size);
            if (equalMark) AddCount(s.EqualCount, s.EqualBytes, f.Size);
            if (r.Selected == 1) {
                AddCount(s.SelectedCount, s.SelectedBytes, f.Size);
                if (equalMark) ++s.SelectedEqualCount;
            }
        }
    }
}

bool TScanData::RowFiguresKept() const {
    return FFiguresKept && FFiguresRows == lstShadow.Data() && FFiguresRowCount == lstShadow.Count() &&
           FFiguresFileCount == lstFile.Count();
}

const TRowFigures& TScanData::RowFigures() const {
    if (RowFiguresKept()) return FFigures;
    FFigures = TRowFigures{};
    const TStoreView v = ViewOf(*this);
    const TCmpRowItem* rows = lstShadow.Data();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) AddRowFigures(v, rows[i], FFigures, 1);
    FFiguresRows = lstShadow.Data();
    FFiguresRowCount = lstShadow.Count();
    FFiguresFileCount = lstFile.Count();
    FFiguresKept = true;
    return FFigures;
}

void TScanData::UncountRow(const TCmpRowItem& r) {
    if (RowFiguresKept()) AddRowFigures(ViewOf(*this), r, FFigures, -1);
}

void TScanData::CountRow(const TCmpRowItem& r) {
    if (RowFiguresKept()) AddRowFigures(ViewOf(*this), r, FFigures, 1);
}

void TScanData::CalcRowStats(int32_t row) {
    LeftStats = TCmpStats{};
    RightStats = TCmpStats{};
    const TCmpRowItem* r = GridRow(row);
    if (!r || r->Selected != 1) return;
    const TStoreView v = ViewOf(*this);
    for (int side = 0; side < 2; ++side) {
        const TCmpFileItem* f = FileOfRow(v, *r, side == 0);
        if (!f) continue;
        TCmpStats& s = side == 0 ? LeftStats : RightStats;
        AddCount(s.SelectedCount, s.SelectedBytes, f->Size);
        if (MarkedEqual(*r)) s.SelectedEqualCount = 1;
    }
}

void TScanData::CountFolderRows(int32_t navRow) {
    FolderCounters.fill(0);
    ForFolderRows(navRow, [this](TCmpRowItem& r) {
        const bool pair = r.LeftFile >= 0 && r.RightFile >= 0;
        const bool equal = MarkedEqual(r);
        for (int side = 0; side < 2; ++side) {
            int32_t* c = FolderCounters.data() + side * fcRightSide;
            if (equal) ++c[fcEqual];
            if (pair && !equal) {
                if (r.Flags & cfSameTime) ++c[fcSameTime];
                if (r.Flags & cfTime2s) ++c[fcWithin2s];
                if (r.Flags & cfTimeDst) ++c[fcDstShift];
                if (r.Flags & cfTimeHour) ++c[fcHourShift];
            }
            if ((side == 0 ? r.LeftFile : r.RightFile) >= 0) {
                ++c[fcFiles];
                if (!pair) ++c[fcSingles];
            }
        }
    });
}

// ---------------------------------------------------------------- remembered row

void TScanData::RememberRow(int32_t listIndex) {
    const TCmpRowItem* r = GridRow(listIndex + 1);
    const TStoreView v = ViewOf(*this);
    const TCmpFileItem* f = r ? LeadFileOfRow(v, *r) : nullptr;
    if (!f || !v.ValidDir(f->DirIndex)) return;
    RememberedName.assign(v.FileUpper(*f), f->NameLength / 2);
    uint32_t bytes = 0;
    const wchar_t* path = RelPath(v, f->DirIndex, true, bytes);
    RememberedPath.assign(path, bytes / 2);
    RememberedPair = v.Dirs[f->DirIndex].PairIndex;
}

int32_t TScanData::FindRememberedRow() const {
    const TStoreView v = ViewOf(*this);
    const TCmpRowItem* rows = lstShadow.Data();
    const uint32_t nameBytes = static_cast<uint32_t>(RememberedName.size() * 2);
    const uint32_t pathBytes = static_cast<uint32_t>(RememberedPath.size() * 2);
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) {
        const TCmpFileItem* f = LeadFileOfRow(v, rows[i]);
        if (!f || f->NameLength != nameBytes || !v.ValidDir(f->DirIndex)) continue;
        if (v.Dirs[f->DirIndex].PairIndex != RememberedPair) continue;
        if (std::wmemcmp(v.FileUpper(*f), RememberedName.data(), nameBytes / 2) != 0) continue;
        uint32_t bytes = 0;
        const wchar_t* path = RelPath(v, f->DirIndex, true, bytes);
        if (bytes == pathBytes && std::wmemcmp(path, RememberedPath.data(), bytes / 2) == 0)
            return static_cast<int32_t>(i) + 1;
    }
    return -1;
}
