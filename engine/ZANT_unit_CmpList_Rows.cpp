// View rows of the comparison grid and the report, the navigator rows and every row accessor.
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_CmpList_View.h"

#include "base/BKM_unit_Functions.h"

#include <algorithm>
#include <vector>

using namespace CmpView;

// The view holds pointers into the lists and pools and copies no records, so it must be taken
// again after one of them is reallocated or replaced.
TStoreView CmpView::ViewOf(const TScanData& cs) {
    // The view code writes records (tree rows, marks, filter bits) through the same view.
    TScanData& s = const_cast<TScanData&>(cs);
    // An upper-case copy shorter than its pool (not made yet) is never read past its end.
    auto upper = [](const TGrowBlock& copy, const TNamePool& pool) {
        // With the fallback, names are compared in their original case until the upper-case copy
        // exists.
        return copy.Size() >= pool.Used() ? reinterpret_cast<const wchar_t*>(copy.Data()) : pool.At(0);
    };
    return TStoreView{s.lstDir.Data(),
                      static_cast<int32_t>(s.lstDir.Count()),
                      s.lstFile.Data(),
                      static_cast<int32_t>(s.lstFile.Count()),
                      s.lstNameD.At(0),
                      upper(s.lstNameDUpper, s.lstNameD),
                      s.lstNameF.At(0),
                      upper(s.lstNameFUpper, s.lstNameF)};
}

// A content verdict outranks the file times, and cfContentEqual wins if both content bits are set.
// A direction is given only to a pair that is unequal under the rules, has no content verdict and
// differs in time: times 200 and 100 give mkLeftToRight.
uint8_t CmpView::PairDefaultMark(uint16_t flags, uint32_t rules, uint64_t leftTime, uint64_t rightTime) {
    const bool contentSame = (flags & cfContentEqual) != 0;
    const bool contentDiffer = !contentSame && (flags & cfContentDiffer) != 0;
    if (PairIsEqual(flags, rules)) return contentSame ? mkEqualContent : contentDiffer ? mkNoneContentDiffer : mkEqual;
    if (contentSame) return mkNoneContentEqual;
    if (contentDiffer) return mkNoneContentDiffer;
    // The pair differs in something other than time, so neither side can be called newer and no
    // direction is proposed.
    if (PairTimesEqual(flags, rules)) return mkNone;
    return leftTime > rightTime ? mkLeftToRight : mkRightToLeft;
}

// Gives a row the mark it would have without the person's choice. A single file points to the side
// where it is missing, and a header row gets mkNone.
uint8_t CmpView::RowDefaultMark(const TStoreView& v, const TCmpRowItem& r, uint32_t rules) {
    const TCmpFileItem* l = FileOfRow(v, r, true);
    const TCmpFileItem* rt = FileOfRow(v, r, false);
    // rfPersonMark shares the Flags field with the comparison bits and is removed so that it
    // cannot be taken for one of them.
    if (l && rt) return PairDefaultMark(r.Flags & ~rfPersonMark, rules, FileTimeValue(*l), FileTimeValue(*rt));
    if (l) return mkLeftToRight;
    if (rt) return mkRightToLeft;
    return mkNone;
}

namespace {

constexpr uint32_t kHiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether a mark kept in the file records may come back on a row of this kind.
bool StoredMarkAllowed(uint8_t mark, uint8_t kind, bool hasLeft, bool hasRight, bool contentView) {
    switch (mark) {
    // No mark is accepted only where the kind has no equal or content bit; with such a bit the
    // default mark tells more.
    case mkNone: return (kind & (ckEqual | ckContentEqual | ckContentDiffer)) == 0;
    // A direction needs its source file. A pair equal under the rules takes one only in the
    // content view and only while its contents are not known to be equal: ckEqual with
    // ckContentDiffer passes, ckEqual with ckContentEqual does not.
    case mkLeftToRight: return hasLeft && (!(kind & ckEqual) || (contentView && !(kind & ckContentEqual)));
    case mkRightToLeft: return hasRight && (!(kind & ckEqual) || (contentView && !(kind & ckContentEqual)));
    // An exact comparison, so any content bit rules the mark out.
    case mkEqual: return kind == ckEqual;
    default: return false;
    }
}

// What the visibility rules need to know of one candidate row.
struct TRowFacts {
    // For a single file only this and HasLeft are filled in; the other facts stay false.
    bool Pair;
    bool HasLeft;
    bool SameSize;
    // Judged under the comparison rules, while LeftNewer and RightNewer compare the raw times. A
    // pair can therefore be TimesEqual and LeftNewer at once, and the special modes test both.
    bool TimesEqual;
    bool LeftNewer;
    bool RightNewer;
};

// These modes replace the show bits completely. Modes 19 and 20 are 17 and 18 with the single
// files of the same side added; the other modes hide single files.
bool ShownInSpecialMode(int32_t mode, const TRowFacts& f) {
    if (!f.Pair) return (mode == 19 && f.HasLeft) || (mode == 20 && !f.HasLeft);
    switch (mode) {
    case 13: return f.SameSize;
    case 14: return f.TimesEqual;
    case 15: return !f.SameSize;
    case 16: return !f.TimesEqual;
    case 17: case 19: return !f.TimesEqual && f.LeftNewer;
    case 18: case 20: return !f.TimesEqual && f.RightNewer;
    default: return false;
    }
}

// Bit 0x10 admits single files and 0x08 pairs, and a second bit then selects which ones. The value
// 0x11 shows files found only on the left and no pairs at all.
bool ShownByBits(uint8_t v, uint8_t kind, bool pair, bool hasLeft, bool contentView) {
    if (!pair) return (v & 0x10) && (v & (hasLeft ? 0x01 : 0x02));
    if (!(v & 0x08)) return false;
    // Outside the content view an unequal pair needs just one of the bits 0x01 and 0x02; which
    // side is newer makes no difference.
    if (!contentView) return kind == ckEqual ? (v & 0x04) != 0 : (v & 0x03) != 0;
    // Equal contents fall under 0x04 if the pair is also equal under the rules, and under 0x40 if
    // it is not.
    if (kind & ckContentEqual) return (v & ((kind & ckEqual) ? 0x04 : 0x40)) != 0;
    if (kind & ckContentDiffer) return (v & 0x80) != 0;
    // A pair without a content verdict stays visible in the content view, whatever the other bits
    // say.
    return true;
}

// Three-way comparison of the sort keys of two files.
class TRowOrder {
public:
    TRowOrder(const TStoreView& v, const TTableSort& sort) : V(v), Sort(sort) {}

    bool operator()(const TCmpRowItem& a, const TCmpRowItem& b) const {
        int c = Compare(SortFile(a), SortFile(b));
        // Descending order tests c > 0 and does not negate c < 0: std::sort needs false for two
        // equal rows in both directions.
        return Sort.Ascending ? c < 0 : c > 0;
    }

private:
    // The key comes from the side being sorted by, and a single file on the other side stands in
    // with its own data. Header rows would yield -1, so they must never reach this class.
    int32_t SortFile(const TCmpRowItem& r) const {
        int32_t left = r.LeftFile, right = r.RightFile;
        if (Sort.LeftSide) return left >= 0 ? left : right;
        return right >= 0 ? right : left;
    }
    int CompareName(const TCmpFileItem& a, const TCmpFileItem& b) const {
        return CompareWideBuf(V.FileUpper(a), V.FileUpper(b), a.ExtOffset, b.ExtOffset);
    }
    int CompareExt(const TCmpFileItem& a, const TCmpFileItem& b) const {
        // Offsets and lengths are in bytes, so they are halved to step through wchar_t. With
        // ExtOffset 4 and NameLength 12 the extension starts at character 2 and is 8 bytes long.
        return CompareWideBuf(V.FileUpper(a) + a.ExtOffset / 2, V.FileUpper(b) + b.ExtOffset / 2,
                              a.NameLength - a.ExtOffset, b.NameLength - b.ExtOffset);
    }
    static int CompareDate(const TCmpFileItem& a, const TCmpFileItem& b) {
        uint64_t ta = FileTimeValue(a), tb = FileTimeValue(b);
        // Compared and not subtracted, because a 64-bit difference does not fit in an int.
        return ta < tb ? -1 : ta > tb ? 1 : 0;
    }
    static int CompareSize(const TCmpFileItem& a, const TCmpFileItem& b) {
        int64_t sa = static_cast<int64_t>(a.Size), sb = static_cast<int64_t>(b.Size);
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    // Each column starts with its own key and uses the other three to break ties, so 0 means that
    // all four agree. The first non-zero result ends the chain.
    int Compare(int32_t ia, int32_t ib) const {
        const TCmpFileItem& a = V.Files[ia];
        const TCmpFileItem& b = V.Files[ib];
        int c = 0;
        switch (Sort.Column) {
        case 1:
            if ((c = CompareExt(a, b)) || (c = CompareName(a, b)) || (c = CompareDate(a, b))) return c;
            return CompareSize(a, b);
        case 2:
            if ((c = CompareDate(a, b)) || (c = CompareName(a, b)) || (c = CompareExt(a, b))) return c;
            return CompareSize(a, b);
        case 3:
            if ((c = CompareSize(a, b)) || (c = CompareName(a, b)) || (c = CompareExt(a, b))) return c;
            return CompareDate(a, b);
        default:
            if ((c = CompareName(a, b)) || (c = CompareExt(a, b)) || (c = CompareDate(a, b))) return c;
            return CompareSize(a, b);
        }
    }

    // Held by reference, so the view and the sort settings must outlive the comparator and the
    // copies std::sort makes of it.
    const TStoreView& V;
    const TTableSort& Sort;
};

// Rows [from, to) of one folder.
void SortRowBlock(TCmpRowItem* items, uint32_t from, uint32_t to, const TTableSort& sort, const TStoreView& v) {
    // Written as a sum so that an empty block cannot wrap below zero.
    if (to <= from + 1) return;
    TRowOrder order(v, sort);
    // Rows come in the pairing's name order, which often is already the wanted one.
    if (std::is_sorted(items + from, items + to, order)) return;
    std::sort(items + from, items + to, order);
}

} // namespace

// Rows are built in one pass over the sorted file records into a list sized for the largest
// possible count, then shrunk.
DWORD TScanData::BuildRows(uint8_t comparisonRules, uint8_t showBits, const TTableSort& sort, bool singlePair,
                           bool contentView, bool toGrid, bool restoreMarks, bool generalMode, uint8_t filterMask,
                           int32_t contentMode, int32_t dateMode) {
    UpdateMemoryPeak(GetMemoryUsage());
    TStoreView v = ViewOf(*this);
    TRecordList<TCmpRowItem>& rows = toGrid ? lstShadow : lstReport;
    // The figures kept for the old grid rows are dropped before the rows themselves are replaced.
    // A report build leaves grid, navigator and figures alone.
    if (toGrid) {
        ForgetRowFigures();
        FRowRules = comparisonRules;
    }
    // At most one header per folder and one row per file, so the Add calls below stay within this
    // size and their results are not checked.
    DWORD code = rows.Reset(static_cast<uint32_t>(v.DirCount) + static_cast<uint32_t>(v.FileCount));
    if (code) return code;
    if (toGrid && (code = lstNavigator.Reset(std::max<uint32_t>(1, static_cast<uint32_t>(v.DirCount)))) != 0)
        return code;
    (toGrid ? FGridRules : FReportRules) = comparisonRules;

    // Content modes are numbered 101 above the date modes: 114 becomes 13. Outside 13 to 20, or in
    // general mode, the show bits decide.
    const int32_t mode = contentView ? contentMode - 101 : dateMode;
    const bool special = !generalMode && mode >= 13 && mode <= 20;
    const bool showHidden = (comparisonRules & 0x10) != 0;
    // The two folders of the last header written, and the PairIndex of the last shown row. A file
    // from either partner folder belongs under the same header.
    int32_t headerLeft = -1, headerRight = -1, lastPair = -1;

    for (int32_t k = 0; k < v.FileCount; ++k) {
        const TCmpFileItem& first = v.Files[k];
        const bool pair = IsPairStart(v, k);
        const TCmpFileItem* second = pair ? &v.Files[k + 1] : nullptr;
        const int32_t firstIndex = k;
        // The partner is skipped before any continue below; otherwise a filtered or hidden pair
        // would come back as a single file on the next turn.
        if (pair) ++k;
        // A pair is one row: it stays when either file passes (the filter makes both bits alike).
        const uint8_t bits = first.FilterBits | (second ? second->FilterBits : 0);
        if (!(bits & filterMask)) continue;

        TCmpRowItem row{};
        row.Dir = first.DirIndex;
        // Only header rows carry folder indexes on the sides. They are set to -1 because 0 is a
        // valid index.
        row.LeftDir = row.RightDir = -1;
        row.LeftFile = row.RightFile = -1;
        TRowFacts facts{};
        facts.Pair = pair;
        if (!pair) {
            if (first.Side == 0) row.LeftFile = firstIndex;
            else row.RightFile = firstIndex;
            row.Kind = ckSingle;
            row.Mark = first.Side == 0 ? mkLeftToRight : mkRightToLeft;
            facts.HasLeft = first.Side == 0;
            if ((first.Attributes & kHiddenOrSystem) && !showHidden) continue;
        } else {
            // Either side's record can come first in a pair, so Side decides which is left.
            const int32_t leftIndex = first.Side == 0 ? firstIndex : firstIndex + 1;
            const int32_t rightIndex = first.Side == 0 ? firstIndex + 1 : firstIndex;
            const TCmpFileItem& l = v.Files[leftIndex];
            const TCmpFileItem& r = v.Files[rightIndex];
            row.LeftFile = leftIndex;
            row.RightFile = rightIndex;
            row.Flags = first.Flags;
            const uint16_t flags = row.Flags;
            const bool equal = PairIsEqual(flags, comparisonRules);
            const bool timesEqual = PairTimesEqual(flags, comparisonRules);
            const bool contentSame = (flags & cfContentEqual) != 0;
            const bool contentDiffer = !contentSame && (flags & cfContentDiffer) != 0;
            const uint64_t tl = FileTimeValue(l), tr = FileTimeValue(r);
            facts.HasLeft = true;
            facts.SameSize = (flags & cfSameSize) != 0;
            facts.TimesEqual = timesEqual;
            facts.LeftNewer = tl > tr;
            facts.RightNewer = tr > tl;
            row.Kind = equal ? ckEqual : ckDifferent;
            // Content bits enter the kind only in the content view, while the default mark heeds a
            // content verdict in both views.
            if (contentView) row.Kind |= contentSame ? ckContentEqual : contentDiffer ? ckContentDiffer : 0;
            row.Mark = PairDefaultMark(flags, comparisonRules, tl, tr);
            // A pair is hidden only if both files are hidden or system files; one ordinary file
            // keeps the row.
            if ((l.Attributes & kHiddenOrSystem) && (r.Attributes & kHiddenOrSystem) && !showHidden) continue;
        }

        const bool shown = special ? ShownInSpecialMode(mode, facts)
                                   : ShownByBits(showBits, row.Kind, pair, facts.HasLeft, contentView);
        if (!shown) continue;

        const int32_t folder = row.Dir;
        const TCmpDirItem& dir = v.Dirs[folder];
        // Reached only for a row that will be shown, so folders whose files are all filtered out
        // get neither a header nor a navigator row.
        if (folder != headerLeft && folder != headerRight) {
            const bool top = IsTopFolder(v, folder);
            // For a single pair the top folder gets no header, so headerLeft and headerRight do
            // not change and each of its files comes through here again. The test on the navigator
            // count keeps it from being added twice.
            if (toGrid && !(top && lstNavigator.Count() > 0)) {
                // Grid rows are 1-based and the header comes first: with an empty list the header
                // is row 1 and the first file row 2.
                const int32_t firstRow = static_cast<int32_t>(rows.Count()) + 2;
                // A new folder pair whose first shown file lies in a subfolder first gets a
                // navigator row for its root, so that the subfolder has something to hang under.
                if (!singlePair && dir.PairIndex != lastPair && dir.Parent != -1) {
                    int32_t root = folder;
                    while (root > 1 && v.Dirs[root - 1].PairIndex == dir.PairIndex) --root;
                    lstNavigator.Add(TCmpTreeItem{root, firstRow, -1, -1}, kRecordStep);
                }
                lstNavigator.Add(TCmpTreeItem{folder, firstRow, -1, -1}, kRecordStep);
            }
            if (!(singlePair && top)) {
                TCmpRowItem header{};
                header.Dir = folder;
                header.LeftFile = header.RightFile = -1;
                // A negative partner means the folder exists on one side only. A right folder 5
                // without a partner gives LeftDir -1, RightDir 5 and the kind ckSingle.
                const int32_t partner = FolderPartner(v, folder);
                header.LeftDir = dir.Side == 0 ? folder : partner;
                header.RightDir = dir.Side == 0 ? partner : folder;
                header.Kind = partner >= 0 ? ckEqual : ckSingle;
                header.Mark = mkNone;
                rows.Add(header, kRecordStep);
                headerLeft = header.LeftDir;
                headerRight = header.RightDir;
            }
        }
        lastPair = dir.PairIndex;

        if (restoreMarks) {
            // The second file's stored mark counts only if the first has none.
            const uint8_t stored = first.StoredMark ? first.StoredMark : second ? second->StoredMark : 0;
            if (stored) {
                // Only the person's marks come back; a default follows the state the files have now.
                const uint8_t mark = stored & ~kStoredPersonMark;
                // The files may have changed since the mark was stored, so it must still suit the
                // row's present kind; otherwise the default mark stays.
                if ((stored & kStoredPersonMark) &&
                    StoredMarkAllowed(mark, row.Kind, row.LeftFile >= 0, row.RightFile >= 0, contentView)) {
                    row.Mark = mark;
                    row.Flags |= rfPersonMark;
                }
                // The selection comes back with any stored mark, even one that was a default or no
                // longer fits the row.
                row.Selected = (first.StoredSelected == 1 || (second && second->StoredSelected == 1)) ? 1 : 0;
            }
        }
        rows.Add(row, kRecordStep);
    }

    // Sort each run of file rows between header rows.
    TCmpRowItem* items = rows.Data();
    const uint32_t count = rows.Count();
    uint32_t from = 0;
    // Runs one step past the end to close the last block. For header, file, file, header, file the
    // blocks are [0,0), [1,3) and [4,5), so headers never move.
    for (uint32_t i = 0; i <= count; ++i) {
        if (i < count && !IsHeader(items[i])) continue;
        SortRowBlock(items, from, i, sort, v);
        from = i + 1;
    }

    // Trimming may move the storage, so it has to wait until the sorting through the items pointer
    // is done.
    rows.SetCapacity(rows.Count() + 1);
    if (toGrid) {
        lstNavigator.SetCapacity(lstNavigator.Count() + 1);
        LinkTreeRows();
    }
    return 0;
}

// Needs the finished navigator, as it stores row numbers in the folder records and in the rows
// themselves. TreeRow must be set for all rows before the parents are looked up, and the parents
// before the siblings.
void TScanData::LinkTreeRows() {
    TStoreView v = ViewOf(*this);
    TCmpTreeItem* nav = lstNavigator.Data();
    const int32_t count = static_cast<int32_t>(lstNavigator.Count());
    // Clears numbers left from an earlier build, so that a folder without a row reads -1.
    for (int32_t d = 0; d < v.DirCount; ++d) v.Dirs[d].TreeRow = -1;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t d = nav[n].Dir;
        v.Dirs[d].TreeRow = n;
        const int32_t partner = FolderPartner(v, d);
        // A folder pair has one navigator row, and both its folder records lead to it.
        if (partner >= 0) v.Dirs[partner].TreeRow = n;
    }
    for (int32_t n = 0; n < count; ++n) {
        // Folders without a row of their own are passed over, so a row hangs under the nearest
        // ancestor that has one.
        const int32_t a = NearestShownAncestor(v, nav[n].Dir);
        nav[n].ParentRow = a >= 0 ? v.Dirs[a].TreeRow : -1;
    }
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) order[n] = n;
    // Brings rows with the same parent together, in folder order. The rows themselves stay put;
    // only their indexes are sorted.
    std::sort(order.begin(), order.end(), [nav](int32_t a, int32_t b) {
        const int32_t pa = nav[a].ParentRow, pb = nav[b].ParentRow;
        if (pa != pb) return pa < pb;
        return nav[a].Dir < nav[b].Dir;
    });
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = order[i];
        const int32_t next = i + 1 < count ? order[i + 1] : -1;
        // The last child of each parent gets -1. For three rows with parents -1, 0 and 0, in
        // folder order, only row 1 has a sibling, row 2.
        nav[n].NextSibling = next >= 0 && nav[next].ParentRow == nav[n].ParentRow ? next : -1;
    }
    HasSubfolderRows = count > 0 && (nav[0].ParentRow != -1 || v.Dirs[nav[0].Dir].Parent == -1);
}

// ---------------------------------------------------------------- row accessors
// Grid rows are 1-based (row 0 is the grid's caption row), navigator rows 0-based; every accessor
// answers a neutral value outside its range.

const TCmpRowItem* TScanData::GridRow(int32_t row) const {
    return row >= 1 && static_cast<uint32_t>(row) <= lstShadow.Count() ? lstShadow.Data() + (row - 1) : nullptr;
}

const TCmpTreeItem* TScanData::TreeRowItem(int32_t navRow) const {
    return navRow >= 0 && static_cast<uint32_t>(navRow) < lstNavigator.Count() ? lstNavigator.Data() + navRow : nullptr;
}

int32_t TScanData::RowCount() const { return static_cast<int32_t>(lstShadow.Count()); }
int32_t TScanData::TreeRowCount() const { return static_cast<int32_t>(lstNavigator.Count()); }

int32_t TScanData::GetRowFile(int32_t row, bool left) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? (left ? r->LeftFile : r->RightFile) : -1;
}

bool TScanData::IsFolderRow(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r && IsHeader(*r);
}

// Answers 1 for a folder found only on the left, 2 for one found only on the right, and 0 for a
// pair, a root or an invalid index.
int32_t TScanData::FolderSide(int32_t folder) const {
    TStoreView v = ViewOf(*this);
    if (!v.ValidDir(folder)) return 0;
    const TCmpDirItem& d = v.Dirs[folder];
    if (d.Paired || d.Parent == -1) return 0;
    return d.Side == 0 ? 1 : 2;
}

int32_t TScanData::GetRowFolderSide(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? FolderSide(r->Dir) : 0;
}

int32_t TScanData::GetTreeFolderSide(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? FolderSide(t->Dir) : 0;
}

// Bit 1 stands for the left side and bit 2 for the right. A left-only folder whose parent's right
// counterpart could not be read gives 2: it may exist there unseen.
uint8_t TScanData::UnreadSides(int32_t folder) const {
    TStoreView v = ViewOf(*this);
    if (!v.ValidDir(folder)) return 0;
    const int32_t partner = FolderPartner(v, folder);
    uint8_t sides = 0;
    for (uint8_t side = 0; side < 2; ++side) {
        const int32_t own = v.Dirs[folder].Side == side ? folder : partner;
        bool unread = false;
        if (own >= 0) {
            unread = v.Dirs[own].Unread != 0;
        } else {
            // Missing on this side: that holds only when the side's folder above it was listed
            // whole. Parents sort before their children, which bounds the walk.
            for (int32_t d = folder, a = v.Dirs[d].Parent; a >= 0 && a < d; d = a, a = v.Dirs[a].Parent) {
                const int32_t above = FolderPartner(v, a);
                // An ancestor that is also missing on this side settles nothing, so the walk goes
                // one level up. The nearest one present on the side decides.
                if (above < 0) continue;
                unread = v.Dirs[above].Unread != 0;
                break;
            }
        }
        if (unread) sides |= static_cast<uint8_t>(1u << side);
    }
    return sides;
}

uint8_t TScanData::GetRowUnreadSides(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? UnreadSides(r->Dir) : 0;
}

uint8_t TScanData::GetTreeUnreadSides(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? UnreadSides(t->Dir) : 0;
}

// The result ends with a backslash so that a file name can be appended; a root gives an empty
// string.
std::wstring TScanData::DirRelPath(int32_t folder, bool upper) const {
    TStoreView v = ViewOf(*this);
    if (!v.ValidDir(folder) || IsRoot(v, folder)) return std::wstring();
    uint32_t bytes = 0;
    const wchar_t* p = RelPath(v, folder, upper, bytes);
    // The path is built from its byte count, halved for wchar_t, and not by looking for a NUL.
    return std::wstring(p, bytes / 2) + L'\\';
}

std::wstring TScanData::DirFullPath(int32_t folder, bool upper) const {
    TStoreView v = ViewOf(*this);
    if (!v.ValidDir(folder)) return std::wstring();
    int32_t root = folder;
    while (v.Dirs[root].Parent >= 0 && v.Dirs[root].Parent < root) root = v.Dirs[root].Parent;
    // The walk stops at any parent that does not sort before its child. If that is not a real
    // root, no path is given.
    if (v.Dirs[root].Parent != -1) return std::wstring();
    // A root's stored length is changed by the folder sort: read it up to its NUL.
    std::wstring path((upper ? v.NameDUpper : v.NameD) + v.Dirs[root].NameOffset / 2);
    // The parts are joined without a separator, so the root's stored text has to bring its own.
    return root == folder ? path : path + DirRelPath(folder, upper);
}

std::wstring TScanData::GetDirRelPath(int32_t folder) const { return DirRelPath(folder, false); }
std::wstring TScanData::GetDirRelPathUpper(int32_t folder) const { return DirRelPath(folder, true); }
std::wstring TScanData::GetDirFullPath(int32_t folder) const { return DirFullPath(folder, false); }
std::wstring TScanData::GetDirFullPathUpper(int32_t folder) const { return DirFullPath(folder, true); }

std::wstring TScanData::GetRowRelPath(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? GetDirRelPath(r->Dir) : std::wstring();
}

std::wstring TScanData::GetTreeRelPath(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? GetDirRelPath(t->Dir) : std::wstring();
}

std::wstring TScanData::GetRowDirFullPath(int32_t row, bool left) const {
    const TCmpRowItem* r = GridRow(row);
    // Only header rows have these folder indexes. For a file row GetRowFileDirPath gives the
    // folder, taken from the file record.
    return r ? GetDirFullPath(left ? r->LeftDir : r->RightDir) : std::wstring();
}

std::wstring TScanData::GetRowFileDirPath(int32_t row, bool left) const {
    const TCmpFileItem* f = RowFileItem(row, left);
    return f ? GetDirFullPath(f->DirIndex) : std::wstring();
}

int32_t TScanData::GetRowDir(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? r->Dir : -1;
}

int32_t TScanData::GetRowLeftDir(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? r->LeftDir : -1;
}

int32_t TScanData::GetRowRightDir(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? r->RightDir : -1;
}

int32_t TScanData::DirPairIndex(int32_t folder) const {
    TStoreView v = ViewOf(*this);
    return v.ValidDir(folder) ? v.Dirs[folder].PairIndex : -1;
}

int32_t TScanData::GetRowPairIndex(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? DirPairIndex(r->Dir) : -1;
}

int32_t TScanData::GetTreePairIndex(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? DirPairIndex(t->Dir) : -1;
}

bool TScanData::IsTreeTopRow(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    // Only the first two folder records count, so the roots of further folder pairs are not top
    // rows.
    return t && (t->Dir == 0 || t->Dir == 1);
}

int32_t TScanData::GetTreeFirstRow(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? t->FirstRow : 0;
}

// The folder record holds its navigator row; it is checked, as the navigator may have been
// rebuilt or cleared since.
int32_t TScanData::FindTreeRow(int32_t folder) const {
    TStoreView v = ViewOf(*this);
    if (!v.ValidDir(folder)) return -1;
    const int32_t n = v.Dirs[folder].TreeRow;
    const TCmpTreeItem* t = TreeRowItem(n);
    if (!t) return -1;
    // The row names just one folder of a pair, so a match with the partner is accepted too.
    return t->Dir == folder || t->Dir == FolderPartner(v, folder) ? n : -1;
}

int32_t TScanData::GetTreeLevel(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    if (!t) return 0;
    int32_t level = 0;
    const int32_t count = TreeRowCount();
    // Counts the steps up to a row without a parent. The limit on level ends the loop if the
    // parent links form a ring.
    for (int32_t p = t->ParentRow; p >= 0 && p < count && level < count; p = lstNavigator.Data()[p].ParentRow)
        ++level;
    return level;
}

int32_t TScanData::GetTreeNextSibling(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    return t ? t->NextSibling : -1;
}

// A folder whose intermediate folders have no navigator row shows them in its caption.
std::wstring TScanData::GetTreeCaption(int32_t navRow) const {
    const TCmpTreeItem* t = TreeRowItem(navRow);
    TStoreView v = ViewOf(*this);
    if (!t || !v.ValidDir(t->Dir)) return std::wstring();
    int parts = 1;
    int32_t d = t->Dir;
    // Counts the folders between this one and the nearest with a row, or the root. For root\a\b\c
    // with rows only for the root and c, parts becomes 3 and the caption reads a\b\c.
    for (int32_t p = v.Dirs[d].Parent; p >= 0 && p < d; d = p, p = v.Dirs[p].Parent) {
        if (v.Dirs[p].TreeRow != -1 || v.Dirs[p].Parent == -1) break;
        ++parts;
    }
    const std::wstring path = GetDirFullPath(t->Dir);
    return parts == 1 ? ExtractLastPart(path) : ExtractLastParts(path, parts);
}

bool TScanData::GetRowSelected(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r && r->Selected == 1;
}

void TScanData::SetRowSelected(int32_t row, bool value) {
    if (!GridRow(row)) return;
    TCmpRowItem& r = lstShadow.Data()[row - 1];
    // The row is taken out of the running figures in its old state and added back in the new one.
    // Changing Selected without this pair of calls would leave the figures wrong.
    UncountRow(r);
    r.Selected = value ? 1 : 0;
    CountRow(r);
}

uint8_t TScanData::GetRowMark(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? r->Mark : 0;
}

uint16_t TScanData::GetRowFlags(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    // The internal person-mark bit is removed, so callers see only the comparison flags.
    return r ? static_cast<uint16_t>(r->Flags & ~rfPersonMark) : 0;
}

uint8_t TScanData::GetRowKind(int32_t row) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? r->Kind : 0;
}

// Null for a header row, a side without a file or a row out of range. The file accessors below all
// rest on this.
const TCmpFileItem* TScanData::RowFileItem(int32_t row, bool left) const {
    const TCmpRowItem* r = GridRow(row);
    return r ? FileOfRow(ViewOf(*this), *r, left) : nullptr;
}

bool TScanData::RowHasFile(int32_t row, bool left) const { return RowFileItem(row, left) != nullptr; }

std::wstring TScanData::GetRowFileName(int32_t row, bool left) const {
    const TCmpFileItem* f = RowFileItem(row, left);
    return f ? std::wstring(ViewOf(*this).FileName(*f), f->NameLength / 2) : std::wstring();
}

uint64_t TScanData::GetRowFileSize(int32_t row, bool left) const {
    const TCmpFileItem* f = RowFileItem(row, left);
    // A missing file also reads as 0, so RowHasFile is needed to tell it from an empty one.
    return f ? f->Size : 0;
}

FILETIME TScanData::GetRowFileTime(int32_t row, bool left) const {
    const TCmpFileItem* f = RowFileItem(row, left);
    return f ? f->WriteTime : FILETIME{0, 0};
}

uint32_t TScanData::GetRowFileAttr(int32_t row, bool left) const {
    const TCmpFileItem* f = RowFileItem(row, left);
    return f ? f->Attributes : 0;
}

// Finds the widest entries for each side over the grid rows, with rows 1-based. Lengths are
// compared in bytes, and the first of several equally long names is kept.
TLongestNames TScanData::GetLongestNames() const {
    TLongestNames out{{-1, -1}, {-1, -1}, {0, 0}};
    uint32_t nameLen[2] = {0, 0}, extLen[2] = {0, 0};
    const TStoreView v = ViewOf(*this);
    const TCmpRowItem* rows = lstShadow.Data();
    for (uint32_t i = 0; i < lstShadow.Count(); ++i) {
        const int32_t row = static_cast<int32_t>(i) + 1;
        for (int side = 0; side < 2; ++side) {
            const TCmpFileItem* f = FileOfRow(v, rows[i], side == 0);
            if (!f) continue;
            const uint32_t name = f->ExtOffset, ext = f->NameLength - f->ExtOffset;
            // The test for a negative row accepts the first file even at length 0, so a side with
            // files always has a row, also when none has an extension.
            if (out.NameRow[side] < 0 || name > nameLen[side]) { out.NameRow[side] = row; nameLen[side] = name; }
            if (out.ExtRow[side] < 0 || ext > extLen[side]) { out.ExtRow[side] = row; extLen[side] = ext; }
            out.MaxSize[side] = std::max(out.MaxSize[side], f->Size);
        }
    }
    return out;
}
