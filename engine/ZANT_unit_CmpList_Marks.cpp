// Marks and selection of the grid rows, keeping them across a rebuild or a refresh, the file
// filter bits, the statistics and the remembered row.
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_CmpList_View.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

using namespace CmpView;

namespace {

// The mark of a kind that copies nothing.
uint8_t NoActionMark(uint8_t kind) {
    // Kinds are bit sums, so a different pair with equal content is 1 + 4 = 5 and gives
    // mkNoneContentEqual. A plain ckDifferent has no content bit and falls to mkNone.
    switch (kind) {
    case ckDifferent | ckContentEqual: return mkNoneContentEqual;
    case ckDifferent | ckContentDiffer:
    case ckEqual | ckContentDiffer: return mkNoneContentDiffer;
    default: return mkNone;
    }
}

bool HasFile(const TCmpRowItem& r) { return !IsHeader(r); }

// Goes by the mark, not the kind: an ckEqual row whose content was found to differ takes
// mkNoneContentDiffer from MarkByDate and so does not count as equal.
bool MarkedEqual(const TCmpRowItem& r) { return r.Mark == mkEqual || r.Mark == mkEqualContent; }

// A row without a file on the asked side gets mkNone, so marking from the left also clears a
// selected single of the right. Equal rows keep their mark, but ckEqual with ckContentDiffer falls
// to the default and can be copied.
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

// Singles are copied to the side that lacks them whatever newerToOlder says. The kinds settled in
// this switch do not look at the times at all.
uint8_t MarkByDate(const TCmpRowItem& r, const TStoreView& v, bool newerToOlder, const TTimeRules& rules) {
    switch (r.Kind) {
    case ckSingle: return r.LeftFile >= 0 ? mkLeftToRight : mkRightToLeft;
    case ckEqual: return mkEqual;
    case ckEqual | ckContentEqual: return mkEqualContent;
    case ckEqual | ckContentDiffer: return mkNoneContentDiffer;
    default: break;
    }
    const uint16_t f = r.Flags;
    // An exact match counts under any rules, while the 2 s, daylight and hour flags of the pairing
    // count only when the caller turned their rule on.
    const bool timesEqual = (f & cfSameTime) || (rules.TwoSeconds && (f & cfTime2s)) ||
                            (rules.Dst && (f & cfTimeDst)) || (rules.Hour && (f & cfTimeHour));
    // The index checks must come before the records are read below. Equal times give no direction
    // to prefer, so the row goes back to the mark that copies nothing.
    if (timesEqual || !v.ValidFile(r.LeftFile) || !v.ValidFile(r.RightFile)) return NoActionMark(r.Kind);
    const bool leftNewer = FileTimeValue(v.Files[r.LeftFile]) > FileTimeValue(v.Files[r.RightFile]);
    // Comparing the two booleans covers both directions: left newer with newerToOlder copies left
    // to right, left newer without it copies right to left, so the older file then replaces the
    // newer one.
    return leftNewer == newerToOlder ? mkLeftToRight : mkRightToLeft;
}

void AddCount(int32_t& count, uint64_t& bytes, uint64_t size) {
    ++count;
    bytes += size;
}

// A row's part of the kept figures, as CalcListStats counts it.
void AddRowFigures(const TStoreView& v, const TCmpRowItem& r, TRowFigures& figures, int32_t sign) {
    // With sign -1 this takes out exactly what +1 put in, provided the row is unchanged since it
    // was counted. The conditions have to stay the same as in CalcListStats, or the kept figures
    // drift from the statistics.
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
    // The row's old part must leave the kept figures before the mark changes; afterwards it could
    // no longer be worked out from the row.
    UncountRow(r);
    const uint8_t m = r.Mark;
    switch (r.Kind) {
    case ckSingle:
        // A single has one possible direction, so the click toggles between it and mkNone.
        if (r.LeftFile >= 0) r.Mark = m == mkNone ? mkLeftToRight : mkNone;
        else r.Mark = m == mkNone ? mkRightToLeft : mkNone;
        break;
    case ckDifferent:
    case ckDifferent | ckContentEqual:
    case ckDifferent | ckContentDiffer:
    case ckEqual | ckContentDiffer: {
        const uint8_t rest = NoActionMark(r.Kind);
        // For kind 1 + 8 = 9 the resting mark is 7, and the clicks go 7, 2, 3 and back to 7. A
        // mark outside this cycle goes to the resting mark first.
        r.Mark = m == rest ? mkLeftToRight : m == mkLeftToRight ? mkRightToLeft : rest;
        break;
    }
    default: break;
    }
    // A mark clicked back to the default is still the person's choice for this file.
    if (r.Mark != m) r.Flags |= rfPersonMark;
    CountRow(r);
}

// Unlike a click in CycleRowMark, a command that lands on the row's default drops rfPersonMark, so
// a later rebuild gives the row the default of its new state. The kept figures are not touched
// here: callers put this between UncountRow and CountRow.
void TScanData::SetCommandMark(TCmpRowItem& r, uint8_t mark) {
    r.Mark = mark;
    if (mark == RowDefaultMark(ViewOf(*this), r, FRowRules)) r.Flags &= ~rfPersonMark;
    else r.Flags |= rfPersonMark;
}

template <class Fn>
void TScanData::ForSelectedFileRows(Fn fn) {
    // Runs fn on the selected file rows with the row's part taken out of the kept figures before
    // and put back after, so fn may change mark and selection freely without counting itself.
    TCmpRowItem* rows = GridRows();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) {
        if (rows[i].Selected != 1 || !HasFile(rows[i])) continue;
        UncountRow(rows[i]);
        fn(rows[i]);
        CountRow(rows[i]);
    }
}

void TScanData::SetMarkFromLeft() {
    ForSelectedFileRows([this](TCmpRowItem& r) { SetCommandMark(r, MarkFromSide(r, true)); });
}

void TScanData::SetMarkFromRight() {
    ForSelectedFileRows([this](TCmpRowItem& r) { SetCommandMark(r, MarkFromSide(r, false)); });
}

void TScanData::ReverseMarks() {
    ForSelectedFileRows([this](TCmpRowItem& r) {
        // A single has no file on the other side that could be copied back, so its mark is left
        // alone.
        if (r.Kind == ckSingle) return;
        if (r.Mark == mkLeftToRight) SetCommandMark(r, mkRightToLeft);
        else if (r.Mark == mkRightToLeft) SetCommandMark(r, mkLeftToRight);
    });
}

void TScanData::ClearMarks(bool contentView) {
    ForSelectedFileRows([this, contentView](TCmpRowItem& r) {
        // Marks that copy nothing, the equal ones among them, stay as they are. Outside the
        // content view the cleared row gets plain mkNone, even where its kind carries a content
        // bit.
        if (r.Mark == mkLeftToRight || r.Mark == mkRightToLeft)
            SetCommandMark(r, contentView ? NoActionMark(r.Kind) : mkNone);
    });
}

void TScanData::SetMarksByDate(bool newerToOlder, bool twoSecondRule, bool hourRule, bool dstRule) {
    const TStoreView v = ViewOf(*this);
    const TTimeRules rules{twoSecondRule, hourRule, dstRule};
    ForSelectedFileRows([&](TCmpRowItem& r) { SetCommandMark(r, MarkByDate(r, v, newerToOlder, rules)); });
}

// File rows of one navigator folder: from its header row (the grid's first row for the top
// folder, which has none) up to the next header. Only rows of that folder count, so a navigator
// row standing for a root without files of its own reaches no other folder's files.
template <class Fn>
void TScanData::ForFolderRows(int32_t navRow, Fn fn) {
    // fn receives file rows whether selected or not, and nothing is uncounted here: a caller that
    // changes rows has to do it, as SetFolderMarks does, while CountFolderRows just reads.
    const TCmpTreeItem* t = TreeRowItem(navRow);
    if (!t) return;
    const TStoreView v = ViewOf(*this);
    // A folder pair has two records and a row may carry either as its Dir, so both are accepted
    // below.
    const int32_t dir = t->Dir, partner = FolderPartner(v, dir);
    TCmpRowItem* rows = GridRows();
    const uint32_t count = lstShadow.Count();
    // FirstRow is 1-based and the header stands one row above it. With FirstRow 10 the walk starts
    // at index 8, which is row 9, and the next line steps over it if it is a header. Values below
    // 2 start at the top of the grid.
    uint32_t i = t->FirstRow >= 2 ? static_cast<uint32_t>(t->FirstRow - 2) : 0;
    if (i < count && IsHeader(rows[i])) ++i;
    for (; i < count && !IsHeader(rows[i]); ++i)
        if (rows[i].Dir == dir || rows[i].Dir == partner) fn(rows[i]);
}

void TScanData::SetFolderMarks(int32_t action, int32_t navRow, bool twoSecondRule, bool hourRule, bool dstRule) {
    const TStoreView v = ViewOf(*this);
    const TTimeRules rules{twoSecondRule, hourRule, dstRule};
    // Works on the folder's file rows regardless of selection. An unknown action changes nothing,
    // since the uncount and the count then cancel out. Action 7 marks from newer to older.
    ForFolderRows(navRow, [&](TCmpRowItem& r) {
        UncountRow(r);
        switch (action) {
        case 1:
            if (r.Mark == mkLeftToRight || r.Mark == mkRightToLeft) SetCommandMark(r, NoActionMark(r.Kind));
            break;
        case 2: SetCommandMark(r, MarkFromSide(r, true)); break;
        case 3: SetCommandMark(r, MarkFromSide(r, false)); break;
        case 7: SetCommandMark(r, MarkByDate(r, v, true, rules)); break;
        default: break;
        }
        CountRow(r);
    });
}

void TScanData::ToggleSelectAll() {
    TCmpRowItem* rows = GridRows();
    const uint32_t count = lstShadow.Count();
    // One unselected file row is enough to make the command select everything; it clears the
    // selection only when all file rows had it. Headers have no say in this and are not written.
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
        // Both ends belong to the range that is left alone: with 3 to 5 in a grid of 8, rows 1, 2,
        // 6, 7 and 8 are set. A range with fromRow above toRow spares no row. Headers are written
        // too, unlike in ToggleSelectAll.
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
        // The mark fits the low three bits, so the top bit can carry the person's choice:
        // mkLeftToRight set by the person is stored as 0x82, by default as 0x02.
        const uint8_t mark = rows[i].Mark | ((rows[i].Flags & rfPersonMark) ? kStoredPersonMark : 0);
        // Both files of a pair get the same value, so the mark can be read back from either. Files
        // that stand in no grid row keep what they had stored before.
        for (int32_t f : {rows[i].LeftFile, rows[i].RightFile}) {
            if (!v.ValidFile(f)) continue;
            v.Files[f].StoredMark = mark;
            v.Files[f].StoredSelected = rows[i].Selected;
        }
    }
}

namespace {

// Every folder record's files, each folder's in the store's order, which is by upper-case name.
struct TFolderFiles {
    TRecordList<int32_t> First;  // per folder its first place in Files, then one past the last folder
    // Indexes of file records, not the records themselves. Files whose folder index is not valid
    // are left out.
    TRecordList<int32_t> Files;

    // A counting sort that keeps the store's order within a folder, which the name matching
    // depends on. Returns 0 or the code of a failed allocation.
    DWORD Build(const TStoreView& v) {
        const uint32_t dirs = static_cast<uint32_t>(v.DirCount);
        if (DWORD err = First.SetCapacity(dirs + 1)) return err;
        if (DWORD err = Files.SetCapacity(std::max<uint32_t>(1, static_cast<uint32_t>(v.FileCount)))) return err;
        First.SetCount(dirs + 1);
        std::fill(First.begin(), First.end(), 0);
        // Counts go one place too far on purpose, so that the sums below turn them into start
        // places. Folders with 2, 0 and 3 files give 0, 2, 0, 3 and then 0, 2, 2, 5.
        for (int32_t k = 0; k < v.FileCount; ++k)
            if (v.ValidDir(v.Files[k].DirIndex)) ++First[static_cast<uint32_t>(v.Files[k].DirIndex) + 1];
        for (uint32_t d = 1; d <= dirs; ++d) First[d] += First[d - 1];
        Files.SetCount(static_cast<uint32_t>(First[dirs]));
        // Placing a file advances its folder's start, so afterwards First holds the ends: 2, 2, 5,
        // 5 in the same example.
        for (int32_t k = 0; k < v.FileCount; ++k)
            if (v.ValidDir(v.Files[k].DirIndex)) Files[static_cast<uint32_t>(First[static_cast<uint32_t>(v.Files[k].DirIndex)]++)] = k;
        // Shifting by one place restores the starts, 0, 2, 2, 5. It has to run from the top down,
        // or the first value would be copied through the whole list.
        for (uint32_t d = dirs; d > 0; --d) First[d] = First[d - 1];
        First[0] = 0;
        return 0;
    }
    const int32_t* Of(int32_t d) const { return Files.Data() + First[static_cast<uint32_t>(d)]; }
    uint32_t CountOf(int32_t d) const {
        return static_cast<uint32_t>(First[static_cast<uint32_t>(d) + 1] - First[static_cast<uint32_t>(d)]);
    }
};

// Folders in the order of their pair, side and upper-case path.
int CompareFolders(const TStoreView& a, int32_t da, const TStoreView& b, int32_t db) {
    // The two folders may come from different stores, so each is read through its own view.
    // Sorting and matching both use this order and must agree on it.
    const TCmpDirItem &x = a.Dirs[da], &y = b.Dirs[db];
    if (x.PairIndex != y.PairIndex) return x.PairIndex < y.PairIndex ? -1 : 1;
    if (x.Side != y.Side) return x.Side < y.Side ? -1 : 1;
    uint32_t la = 0, lb = 0;
    const wchar_t* pa = RelPath(a, da, true, la);
    const wchar_t* pb = RelPath(b, db, true, lb);
    return ComparePathBuf(pa, pb, la, lb);
}

bool SameFolderSpelling(const TStoreView& a, int32_t da, const TStoreView& b, int32_t db) {
    uint32_t la = 0, lb = 0;
    const wchar_t* pa = RelPath(a, da, false, la);
    const wchar_t* pb = RelPath(b, db, false, lb);
    // Lengths are in bytes, hence the halving for wmemcmp. Testing them first keeps the comparison
    // inside both paths.
    return la == lb && std::wmemcmp(pa, pb, la / 2) == 0;
}

// Matches the items of two lists, each sorted by an upper-case key: equal keys match, except where
// either list holds several items of one key (names that differ only in case), which match only
// their own spelling.
template <class Compare, class SameSpelling, class Match>
void MatchByName(const int32_t* a, uint32_t na, const int32_t* b, uint32_t nb, Compare compare, SameSpelling same,
                 Match match) {
    // A merge walk: the side with the smaller key moves on, as its item has no counterpart. Lists
    // not sorted in the order of compare would lose matches without any sign.
    uint32_t i = 0, j = 0;
    while (i < na && j < nb) {
        const int c = compare(a[i], b[j]);
        if (c < 0) { ++i; continue; }
        if (c > 0) { ++j; continue; }
        // Finds how far the run of this key reaches in both lists, so that one item against one
        // can be told from names that differ only in case.
        uint32_t i2 = i + 1, j2 = j + 1;
        while (i2 < na && compare(a[i2], b[j]) == 0) ++i2;
        while (j2 < nb && compare(a[i], b[j2]) == 0) ++j2;
        // One against one matches without asking for the spelling, so a file whose name changed
        // only in case keeps its mark.
        if (i2 - i == 1 && j2 - j == 1) {
            match(a[i], b[j]);
        } else {
            // If the new list has Readme and the old one README and Readme, only the two spelled
            // Readme match. An item without its own spelling on the other side gets nothing.
            for (uint32_t x = i; x < i2; ++x)
                for (uint32_t y = j; y < j2; ++y)
                    if (same(a[x], b[y])) {
                        match(a[x], b[y]);
                        break;
                    }
        }
        i = i2;
        j = j2;
    }
}

} // namespace

// A file's kept mark and selection go to the file of the same name in the same folder of the same
// side and pair. Where one side holds two folders (or one folder two files) whose names differ only
// in case, each takes only what its own spelling had. Without the memory for the lists nothing is
// carried: every row then takes its default.
void TScanData::CopyMarksFrom(const TScanData& old) {
    // Reads the marks stored in the old store's file records, not those in its rows, so StoreMarks
    // has to run on the old store first.
    const TStoreView nv = ViewOf(*this), ov = ViewOf(old);
    if (nv.FileCount == 0 || ov.FileCount == 0) return;
    TFolderFiles nf, of;
    TRecordList<int32_t> nd, od;
    // These calls return 0 on success, so any nonzero code ends the work before a single record is
    // changed.
    if (nf.Build(nv) || of.Build(ov) || nd.SetCapacity(static_cast<uint32_t>(nv.DirCount)) ||
        od.SetCapacity(static_cast<uint32_t>(ov.DirCount)))
        return;
    auto order = [](TRecordList<int32_t>& dirs, const TStoreView& v) {
        dirs.SetCount(static_cast<uint32_t>(v.DirCount));
        for (int32_t d = 0; d < v.DirCount; ++d) dirs[static_cast<uint32_t>(d)] = d;
        std::sort(dirs.begin(), dirs.end(), [&](int32_t x, int32_t y) {
            const int c = CompareFolders(v, x, v, y);
            // Folders that compare equal, differing only in case, are ordered by index to keep the
            // sort's order strict and repeatable.
            return c != 0 ? c < 0 : x < y;
        });
    };
    order(nd, nv);
    order(od, ov);
    MatchByName(
        nd.Data(), nd.Count(), od.Data(), od.Count(),
        [&](int32_t x, int32_t y) { return CompareFolders(nv, x, ov, y); },
        [&](int32_t x, int32_t y) { return SameFolderSpelling(nv, x, ov, y); },
        [&](int32_t newDir, int32_t oldDir) {
            // Runs once per matched folder pair, so files are compared only within folders that
            // correspond, and files of unmatched folders keep the values they already have.
            MatchByName(
                nf.Of(newDir), nf.CountOf(newDir), of.Of(oldDir), of.CountOf(oldDir),
                [&](int32_t x, int32_t y) {
                    return CompareWideBuf(nv.FileUpper(nv.Files[x]), ov.FileUpper(ov.Files[y]), nv.Files[x].NameLength,
                                          ov.Files[y].NameLength);
                },
                [&](int32_t x, int32_t y) {
                    const TCmpFileItem &a = nv.Files[x], &b = ov.Files[y];
                    return a.NameLength == b.NameLength &&
                           std::wmemcmp(nv.FileName(a), ov.FileName(b), a.NameLength / 2) == 0;
                },
                [&](int32_t x, int32_t y) {
                    // The person's bit travels inside StoredMark, so the new rows can tell a
                    // chosen mark from a default one.
                    nv.Files[x].StoredMark = ov.Files[y].StoredMark;
                    nv.Files[x].StoredSelected = ov.Files[y].StoredSelected;
                });
        });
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
        // File records are packed to 43 bytes, so their times can lie at odd addresses; the local
        // copy is properly aligned.
        const FILETIME time = f.WriteTime;
        // Conditions that are not active let the file through, and the exclude list is consulted
        // only when bUseExclude is set.
        const bool passes = (!conditions.Active() || conditions.Matches(f.Attributes, time, f.Size)) &&
                            include.MatchesUpper(name, true) &&
                            !(filter.bUseExclude && exclude.MatchesUpper(name, false));
        // The bit of this filter is made anew and those in keepBits survive. With setBit 1,
        // keepBits 2 and old bits 3, a passing file keeps 3 and a failing one drops to 2.
        f.FilterBits = passes ? static_cast<uint8_t>(setBit | (f.FilterBits & keepBits))
                              : static_cast<uint8_t>(f.FilterBits & keepBits);
        // A file outside the table filter must not stay selected without being visible.
        if (!(f.FilterBits & 1)) f.StoredSelected = 0;
    }
    // A pair is shown when either of its files passes.
    for (int32_t k = 0; k + 1 < v.FileCount; ++k) {
        if (!IsPairStart(v, k)) continue;
        TCmpFileItem& a = v.Files[k];
        TCmpFileItem& b = v.Files[k + 1];
        a.FilterBits = b.FilterBits = a.FilterBits | b.FilterBits;
        // Selection dropped from a failing partner above does not come back by this; it is enough
        // that the passing one was selected.
        a.StoredSelected = b.StoredSelected = (a.StoredSelected || b.StoredSelected) ? 1 : 0;
        ++k;
    }
}

void TScanData::CalcStats(bool fromGrid) { CalcListStats(fromGrid ? lstShadow : lstReport, LeftStats, RightStats); }

void TScanData::CalcListStats(const TRecordList<TCmpRowItem>& list, TCmpStats& left, TCmpStats& right) const {
    left = TCmpStats{};
    right = TCmpStats{};
    const TStoreView v = ViewOf(*this);
    // The list is recognised by its address. Anything but lstReport, a plan or preview included,
    // is judged by the rules of the grid.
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
            // Flags of 0 mean the file has no partner. Paired files go to newer, older or same
            // time only without an equal mark, and PairAge widens same time by the rules, so a
            // pair within 2 s may count there although its stored Age says newer.
            if (f.Flags == 0) AddCount(s.SingleCount, s.SingleBytes, f.Size);
            else if (!equalMark) {
                const uint8_t age = PairAge(f.Age, f.Flags, rules);
                if (age == agNewer) AddCount(s.NewerCount, s.NewerBytes, f.Size);
                else if (age == agOlder) AddCount(s.OlderCount, s.OlderBytes, f.Size);
                else if (age == agSameTime) AddCount(s.SameTimeCount, s.SameTimeBytes, f.Size);
            }
            // A mark counts for the side it copies from: a left to right row adds the left file's
            // size to the left figures and nothing to the right ones.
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
    // A different buffer, row count or file count shows that the rows were made anew. Rows rebuilt
    // in the same buffer with the same counts look alike here, so that case needs
    // ForgetRowFigures.
    return FFiguresKept && FFiguresRows == lstShadow.Data() && FFiguresRowCount == lstShadow.Count() &&
           FFiguresFileCount == lstFile.Count();
}

const TRowFigures& TScanData::RowFigures() const {
    if (RowFiguresKept()) return FFigures;
    FFigures = TRowFigures{};
    const TStoreView v = ViewOf(*this);
    const TCmpRowItem* rows = lstShadow.Data();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) AddRowFigures(v, rows[i], FFigures, 1);
    // Notes what the figures were counted from, for RowFiguresKept to compare. Changing marks or
    // selection alters none of the three, so such changes are followed row by row.
    FFiguresRows = lstShadow.Data();
    FFiguresRowCount = lstShadow.Count();
    FFiguresFileCount = lstFile.Count();
    FFiguresKept = true;
    return FFigures;
}

void TScanData::UncountRow(const TCmpRowItem& r) {
    // Without valid figures there is nothing to adjust, since the next RowFigures counts
    // everything from the start.
    if (RowFiguresKept()) AddRowFigures(ViewOf(*this), r, FFigures, -1);
}

void TScanData::CountRow(const TCmpRowItem& r) {
    if (RowFiguresKept()) AddRowFigures(ViewOf(*this), r, FFigures, 1);
}

void TScanData::CalcRowStats(int32_t row) {
    LeftStats = TCmpStats{};
    RightStats = TCmpStats{};
    const TCmpRowItem* r = GridRow(row);
    // The figures were already reset, so a header, a bad row number or an unselected row leaves
    // zeros in LeftStats and RightStats, replacing what CalcStats put there.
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
            // The right side's counters start seven places on, so its fcEqual is at 7 + 2 = 9.
            int32_t* c = FolderCounters.data() + side * fcRightSide;
            if (equal) ++c[fcEqual];
            if (pair && !equal) {
                // The tests are independent and one pair can add to several counters. What the row
                // has as a pair is counted on both sides alike, so the two halves differ only in
                // files and singles.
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
    // Takes a 0-based list index, while grid rows are 1-based. If the row gives no file with a
    // valid folder, the row remembered earlier stays.
    const TCmpRowItem* r = GridRow(listIndex + 1);
    const TStoreView v = ViewOf(*this);
    const TCmpFileItem* f = r ? LeadFileOfRow(v, *r) : nullptr;
    if (!f || !v.ValidDir(f->DirIndex)) return;
    // Upper-case name and path are kept as text, not as indexes, because record numbers may change
    // with a refresh.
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
        // The equal length checked here is what keeps the name comparison below inside both
        // buffers. The path is built last, for rows that already match in name and folder pair.
        if (!f || f->NameLength != nameBytes || !v.ValidDir(f->DirIndex)) continue;
        if (v.Dirs[f->DirIndex].PairIndex != RememberedPair) continue;
        if (std::wmemcmp(v.FileUpper(*f), RememberedName.data(), nameBytes / 2) != 0) continue;
        uint32_t bytes = 0;
        const wchar_t* path = RelPath(v, f->DirIndex, true, bytes);
        if (bytes == pathBytes && std::wmemcmp(path, RememberedPath.data(), bytes / 2) == 0)
            return static_cast<int32_t>(i) + 1;
    }
    // Returns a 1-based row, unlike the index RememberRow takes: index 4 comes back as 5 if
    // nothing moved. The first match wins, and -1 means the file has no row now.
    return -1;
}
