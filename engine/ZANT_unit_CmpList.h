// The comparison result store: packed folder and file records of both sides, their name pools
// with upper-case copies, and the sorting and pairing that turn the lists into a comparison.
#pragma once

#include "base/BKM_unit_Memory.h"
#include "engine/ZANT_unit_BaseLog.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TFileFilter;

// ---------------------------------------------------------------- records

#pragma pack(push, 1)

struct TCmpDirItem {
    int32_t PairIndex;   // folder pair in the scan's basket
    int32_t Parent;      // parent folder record, -1 for a side's root
    int32_t FileCount;   // files listed in this folder
    int32_t PairId;      // first record of the folder pair (own index when single), -1 before pairing
    int32_t OrigIndex;   // index before the folder sort
    int32_t TreeRow;     // navigator row, -1 none
    uint32_t NameOffset; // byte offset in lstNameD
    uint16_t NameLength; // bytes, without the NUL (1 for a root once folders are sorted)
    uint16_t Depth;      // 0 for a root
    uint8_t Side;        // 0 left, 1 right
    uint8_t Paired;      // 1 when the folder exists on both sides
    uint8_t Unread;      // 1 when the scan could not list the folder: its contents are unknown
    uint8_t Linked;      // 1 when reached through a followed folder link: nothing in it is deleted or replaced
};

struct TCmpFileItem {
    uint64_t Size;
    uint32_t Attributes;
    FILETIME WriteTime;  // UTC, as listed
    int32_t DirIndex;    // folder record
    int32_t DirPairId;   // PairId of the folder, -1 before pairing
    uint32_t NameOffset; // byte offset in lstNameF
    uint16_t ExtOffset;  // byte offset of the last dot, NameLength when there is no extension
    uint16_t NameLength; // bytes, without the NUL
    uint16_t Flags;      // TCmpFlags of the pair
    uint8_t Age;         // TCmpAge against the partner
    uint8_t FilterBits;  // bit 0 table filter, bit 1 report filter
    uint8_t Side;
    uint8_t StoredMark;  // with kStoredPersonMark when the person set it
    uint8_t StoredSelected;
};

// A row of the grid, report, plan and preview lists.
struct TCmpRowItem {
    int32_t Dir;
    int32_t LeftDir;
    int32_t RightDir;
    int32_t LeftFile;
    int32_t RightFile;
    uint16_t Flags;
    uint8_t Mark;
    uint8_t Kind;
    uint8_t Selected;
};

// A row of the navigator.
struct TCmpTreeItem {
    int32_t Dir;
    int32_t FirstRow;
    int32_t ParentRow;
    int32_t NextSibling;
};

#pragma pack(pop)

// Beside the pair's flags in a grid row's Flags: the person set the row's mark, so a rebuild or a
// refresh puts it back. Any other row takes the default of the state it has then.
constexpr uint16_t rfPersonMark = 0x8000;
// The same in a file record's StoredMark (marks use the low three bits).
constexpr uint8_t kStoredPersonMark = 0x80;

static_assert(sizeof(TCmpDirItem) == 36);
static_assert(sizeof(TCmpFileItem) == 43);
static_assert(sizeof(TCmpRowItem) == 25);
static_assert(sizeof(TCmpTreeItem) == 16);

// ---------------------------------------------------------------- compare flags and ages

enum : uint16_t {
    cfPaired = 0x0001,
    cfSameSize = 0x0002,
    cfSameAttr = 0x0004,
    cfSameTime = 0x0008,
    cfTime2s = 0x0010,
    cfContentEqual = 0x0020,
    cfContentDiffer = 0x0040,
    cfTimeDst = 0x0080,
    cfTimeHour = 0x0100,
};

enum : uint8_t { agUnpaired = 0, agNewer = 1, agOlder = 2, agSameTime = 3 };

// Bits of the ComparisonRules word that decide equality.
enum : uint32_t {
    crSize = 0x01,
    crTimestamps = 0x02,
    crAttributes = 0x04,
    crTime2s = 0x08,
    crDaylight = 0x40,
    crTimezone = 0x80,
};

// 2 seconds in FILETIME units: the tolerance of every time window.
constexpr int64_t kTime2s = 20000000;

// Whether the times of a pair count as equal under the rules.
bool PairTimesEqual(uint16_t flags, uint32_t rules);
// Whether a paired file counts as equal under the rules.
bool PairIsEqual(uint16_t flags, uint32_t rules);
// A paired file's age as the rows built under these rules show it: the same time wherever the
// times count as equal (2 s, the daylight hour, the hour shift), else the age the pairing gave.
uint8_t PairAge(uint8_t age, uint16_t flags, uint32_t rules);

// ---------------------------------------------------------------- statistics and totals

struct TCmpStats {
    int32_t SingleCount = 0, EqualCount = 0, NewerCount = 0, OlderCount = 0, SameTimeCount = 0,
            SelectedEqualCount = 0, FileCount = 0, MarkedCount = 0, SelectedCount = 0;
    uint64_t SingleBytes = 0, EqualBytes = 0, NewerBytes = 0, OlderBytes = 0, SameTimeBytes = 0,
             FileBytes = 0, MarkedBytes = 0, SelectedBytes = 0;
};

// What the window's enable rules ask at every idle moment, per side (0 left, 1 right): the
// selected files and the files marked to be copied from that side, counted as CalcStats counts
// them. The store keeps them as its rows change, so asking costs the same at any size.
struct TRowFigures {
    std::array<int32_t, 2> Selected{};
    std::array<int32_t, 2> Marked{};
    bool operator==(const TRowFigures&) const = default;
};

struct TSyncPlanTotals {
    int32_t CopyFromLeftCount = 0, CopyFromRightCount = 0, DeleteLeftCount = 0, DeleteRightCount = 0,
            OverwriteLeftCount = 0, OverwriteRightCount = 0, LeftFileChange = 0, RightFileChange = 0;
    uint64_t CopyFromLeftBytes = 0, CopyFromRightBytes = 0, DeleteLeftBytes = 0, DeleteRightBytes = 0,
             OverwriteLeftBytes = 0, OverwriteRightBytes = 0;
    int64_t LeftByteChange = 0, RightByteChange = 0;
    // Files left out of a plan because a folder of theirs, on either side, could not be read (what
    // the other side holds there is unknown), or because they would be deleted or replaced
    // through a followed folder link.
    int32_t HeldBackCount = 0;
};

// What a plan row does to the file on one side (the Kind byte for the left, Selected for the right).
enum TSideAction : uint8_t {
    saNone = 0,
    saCopyFrom = 1,     // this side's file is copied to the other side
    saDelete = 2,       // this side's file is deleted
    saOverwritten = 4,  // this side's file is replaced by the copy from the other side
};

// One 3-bit action per file state. Directional states: 0 nothing, 1 copy left to right, 2 copy
// right to left, 3 delete left, 4 delete right, 5 delete both. Equal states: 1 delete that file.
// Single states: 1 copy to the other side, 2 delete.
using TSyncRuleCode = uint8_t;

struct TSyncRules {
    TSyncRuleCode LeftNewer = 0, RightNewer = 0, SameTime = 0, EqualLeft = 0, EqualRight = 0, SingleLeft = 0,
                  SingleRight = 0;
    // From the settings word: bits 0-2 left newer, 3-5 right newer, 6-8 same time, 9-11 equal left,
    // 12-14 equal right, 15-17 single left, 18-20 single right.
    static TSyncRules FromContainer(uint32_t word);
};

// Folder figures of one side for the summary of the last comparison.
struct TDirStats {
    int32_t Folders = 0;
    int64_t Files = 0;
    int32_t EmptyFolders = 0;   // listed and holding no file
    int32_t UnreadFolders = 0;  // could not be listed
};

// A name that the store could not take (too long for its record, or past the pool's offsets).
struct TRefusedName {
    DWORD Code;
    uint8_t Side;
    bool Folder;
    std::wstring Name;
    // A file's folder below its compared folder (empty for a file of the compared folder itself).
    std::wstring Within;
};

// ---------------------------------------------------------------- view rows

// Row kinds: a base kind plus, in the content view only, a content bit.
using TCmpKind = uint8_t;
constexpr TCmpKind ckSingle = 0, ckDifferent = 1, ckEqual = 2, ckContentEqual = 4, ckContentDiffer = 8;
using TCmpMark = uint8_t;
constexpr TCmpMark mkNone = 1, mkLeftToRight = 2, mkRightToLeft = 3, mkEqual = 4, mkEqualContent = 5,
                   mkNoneContentEqual = 6, mkNoneContentDiffer = 7;

struct TTableSort {
    bool Ascending = true;
    int32_t Column = 0;  // 0 name, 1 extension, 2 date, 3 size
    bool LeftSide = true;
};

// Column sizing: per side (0 left, 1 right) the grid rows with the longest name part and the
// longest extension (-1 none), and the largest size.
struct TLongestNames {
    int32_t NameRow[2];
    int32_t ExtRow[2];
    uint64_t MaxSize[2];
};

// Places in TScanData.FolderCounters: seven counters of the left side, then the same of the right.
enum : int { fcFiles, fcSingles, fcEqual, fcSameTime, fcWithin2s, fcDstShift, fcHourShift, fcRightSide };

// ---------------------------------------------------------------- name pool

// UTF-16 names, each followed by a NUL, addressed by 32-bit byte offsets.
class TNamePool {
public:
    static constexpr uint64_t kStep = 1u << 20;
    static constexpr uint64_t kOffsetLimit = 0x100000000ull;

    DWORD Reset();
    // Appends a name of `bytes` bytes; offset receives where it starts. Refuses with
    // ERROR_FILENAME_EXCED_RANGE a name longer than 65,535 bytes, with ERROR_ARITHMETIC_OVERFLOW a
    // name that would end past the offset limit, and with ERROR_NOT_ENOUGH_MEMORY a failed growth.
    DWORD Append(const wchar_t* name, uint32_t bytes, uint32_t& offset);
    // Replaces the content by a block of exactly `used` bytes (packing).
    void Adopt(TGrowBlock&& block, uint64_t used);
    // Gives back the room beyond the names, as packing does; the content stays as it is.
    void Trim();

    const wchar_t* At(uint32_t offset) const { return reinterpret_cast<const wchar_t*>(FBlock.Data() + offset); }
    const uint8_t* Data() const { return FBlock.Data(); }
    uint64_t Capacity() const { return FCapacity; }
    uint64_t Used() const { return FUsed; }
    // Changes with every change of the content (never 0), so a copy can tell it is stale.
    uint64_t Version() const { return FVersion; }
    // Lowers the offset limit (tests reach the refusal without 4 GiB of names).
    void SetOffsetLimit(uint64_t limit) { FLimit = limit; }

private:
    TGrowBlock FBlock;
    uint64_t FCapacity = 0;
    uint64_t FUsed = 0;
    uint64_t FLimit = kOffsetLimit;
    uint64_t FVersion = 1;
};

// ---------------------------------------------------------------- the store

class TScanData {
public:
    static constexpr uint32_t kRecordStep = 16384;

    TScanData();
    ~TScanData();
    TScanData(const TScanData&) = delete;
    TScanData& operator=(const TScanData&) = delete;

    // -- lists
    TRecordList<TCmpDirItem> lstDir;
    TRecordList<TCmpFileItem> lstFile;
    TNamePool lstNameD;
    TGrowBlock lstNameDUpper;
    TNamePool lstNameF;
    TGrowBlock lstNameFUpper;
    TRecordList<TCmpRowItem> lstShadow;
    TRecordList<TCmpTreeItem> lstNavigator;
    TRecordList<TCmpRowItem> lstReport;
    TRecordList<TCmpRowItem> lstOperation;
    TRecordList<TCmpRowItem> lstPreview;

    // -- scan state and figures
    uint8_t Aborted = 0;
    uint8_t Completed = 0;
    uint64_t MemoryPeak = 0;
    TSyncPlanTotals PlanTotals;
    int32_t PackedBytes = 0;
    uint64_t DirPoolAtPack = 0;
    uint64_t FilePoolAtPack = 0;

    // -- the row remembered across a rebuild or refresh
    std::wstring RememberedName;
    std::wstring RememberedPath;
    int32_t RememberedPair = -1;

    TCmpStats LeftStats;
    TCmpStats RightStats;
    std::array<int32_t, 14> FolderCounters{};

    // The operation logs of the runs on this store.
    TBaseLog LogFull{L"full"};
    TBaseLog LogError{L"error"};

    uint8_t HasSubfolderRows = 0;

    // Folders of the last scan that could not be listed (marked Unread).
    uint32_t UnreadDirs = 0;

    // Names refused by AddDir and AddFile since the last clear (the first kMaxRefused kept).
    static constexpr size_t kMaxRefused = 100;
    std::vector<TRefusedName> RefusedNames;
    uint32_t RefusedCount = 0;
    // Temporary files of safe copies that the scan found and passed over (full paths).
    std::vector<std::wstring> TempFiles;

    // -- clearing
    void ClearScanData();
    void ClearView();
    void ClearReportRows();
    void ForgetRememberedRow();
    // Drops the buffered lines of both logs.
    void ClearLogs();

    // -- adding; each returns a Windows error code, 0 on success, and adds nothing on failure
    DWORD AddDir(int32_t pairIndex, int32_t parent, uint16_t depth, const std::wstring& path, uint8_t side);
    DWORD AddFile(int32_t dirIndex, uint8_t side, const WIN32_FIND_DATAW& entry);

    // -- packing and upper-case copies
    // Each returns 0 or the code of a failed allocation (the pool is then left as it was).
    DWORD PackScannedDirs();
    DWORD PackScanned();
    DWORD PreparelstNameUpper();
    // Makes anew only the upper-case copies older than their pools.
    DWORD UpdateUpperCopies();
    // While on, AddFile keeps each file name once, as PackScanned would, and its upper-case copy
    // in step, so that the work is done while the scan waits for the listing and neither step is
    // needed after it. Turns on only for an empty file name pool and answers whether it is on.
    bool StartSharingFileNames();
    void StopSharingFileNames();
    bool SharingFileNames() const { return FSharing; }

    // -- sorting and pairing
    DWORD PrepareSortlstDir();
    DWORD PrepareSortlstFile(bool fileSystemsDiffer, int64_t dstShift, int64_t hourShift);
    // Puts the files added since `from`, one folder's, in name order while the scan waits for
    // the listing. When every folder's files came so, the file sort is a merge of at most two
    // runs per folder pair; otherwise it sorts them all.
    void SortFolderFiles(uint32_t from);
    // The packing and the sorts above work in scratch memory kept between them. The scan makes it
    // ready for `records` while it waits for the listing: here the first touch of a page costs
    // more than sorting the keys it holds. Freed by FreeSortScratch.
    void PrepareSortScratch(uint32_t records);
    void FreeSortScratch();

    // -- figures
    uint64_t GetMemoryUsage() const;
    void UpdateMemoryPeak(uint64_t value);
    void UpdateMemoryPeak() { UpdateMemoryPeak(GetMemoryUsage()); }
    std::array<TDirStats, 2> GetDirStats() const;

    // -- synchronisation and delete plans (lstOperation from the grid rows)
    // From the rows' marks (only the allowed directions), or else by the rules. Returns 0 or the
    // code of a failed allocation, which leaves the plan as it was.
    DWORD BuildSyncList(bool fromMarks, bool allowLeftToRight, const TSyncRules& rules, bool allowRightToLeft);
    // Deletes the files of the selected rows on the chosen sides.
    DWORD BuildDeleteList(bool left, bool right);
    void CalcPlanTotals();
    void ClearPlanTotals();

    // -- names (valid until the pool changes)
    const wchar_t* DirName(uint32_t dir) const { return lstNameD.At(lstDir[dir].NameOffset); }
    const wchar_t* DirNameUpper(uint32_t dir) const {
        return reinterpret_cast<const wchar_t*>(lstNameDUpper.Data() + lstDir[dir].NameOffset);
    }
    const wchar_t* FileName(uint32_t file) const { return lstNameF.At(lstFile[file].NameOffset); }
    const wchar_t* FileNameUpper(uint32_t file) const {
        return reinterpret_cast<const wchar_t*>(lstNameFUpper.Data() + lstFile[file].NameOffset);
    }
    std::wstring GetDirName(uint32_t dir) const;   // read up to the NUL
    std::wstring GetFileName(uint32_t file) const;

    // ---- View rows (grid rows are 1-based, navigator rows 0-based) ----
    DWORD BuildRows(uint8_t comparisonRules, uint8_t showBits, const TTableSort& sort, bool singlePair,
                    bool contentView, bool toGrid, bool restoreMarks, bool generalMode, uint8_t filterMask,
                    int32_t contentMode, int32_t dateMode);
    void LinkTreeRows();
    int32_t RowCount() const;
    int32_t TreeRowCount() const;
    int32_t GetRowFile(int32_t row, bool left) const;
    bool IsFolderRow(int32_t row) const;
    int32_t GetRowFolderSide(int32_t row) const;
    int32_t GetTreeFolderSide(int32_t navRow) const;
    // The sides whose contents at the row's folder are unknown (1 left, 2 right): the side's folder
    // could not be listed, or, where the side has no such folder, the nearest one above it that the
    // side has could not be.
    uint8_t GetRowUnreadSides(int32_t row) const;
    uint8_t GetTreeUnreadSides(int32_t navRow) const;
    std::wstring GetDirRelPath(int32_t folder) const;
    std::wstring GetDirRelPathUpper(int32_t folder) const;
    std::wstring GetDirFullPath(int32_t folder) const;
    std::wstring GetDirFullPathUpper(int32_t folder) const;
    std::wstring GetRowRelPath(int32_t row) const;
    std::wstring GetTreeRelPath(int32_t navRow) const;
    std::wstring GetRowDirFullPath(int32_t row, bool left) const;
    std::wstring GetRowFileDirPath(int32_t row, bool left) const;
    int32_t GetRowDir(int32_t row) const;
    int32_t GetRowLeftDir(int32_t row) const;
    int32_t GetRowRightDir(int32_t row) const;
    int32_t GetRowPairIndex(int32_t row) const;
    int32_t GetTreePairIndex(int32_t navRow) const;
    bool IsTreeTopRow(int32_t navRow) const;
    int32_t GetTreeFirstRow(int32_t navRow) const;
    int32_t FindTreeRow(int32_t folder) const;
    int32_t GetTreeLevel(int32_t navRow) const;
    int32_t GetTreeNextSibling(int32_t navRow) const;
    std::wstring GetTreeCaption(int32_t navRow) const;
    bool GetRowSelected(int32_t row) const;
    void SetRowSelected(int32_t row, bool value);
    uint8_t GetRowMark(int32_t row) const;
    uint16_t GetRowFlags(int32_t row) const;
    uint8_t GetRowKind(int32_t row) const;
    bool RowHasFile(int32_t row, bool left) const;
    std::wstring GetRowFileName(int32_t row, bool left) const;
    uint64_t GetRowFileSize(int32_t row, bool left) const;
    FILETIME GetRowFileTime(int32_t row, bool left) const;
    uint32_t GetRowFileAttr(int32_t row, bool left) const;
    TLongestNames GetLongestNames() const;

    // ---- Marks, selection and statistics of the grid rows ----
    void CycleRowMark(int32_t row);
    void SetMarkFromLeft();
    void SetMarkFromRight();
    void ReverseMarks();
    void ClearMarks(bool contentView);
    void SetMarksByDate(bool newerToOlder, bool twoSecondRule, bool hourRule, bool dstRule);
    // action: 1 reset, 2 all left to right, 3 all right to left, 7 by date
    void SetFolderMarks(int32_t action, int32_t navRow, bool twoSecondRule, bool hourRule, bool dstRule);
    void ToggleSelectAll();
    void SetSelectedOutside(int32_t fromRow, int32_t toRow, bool value);
    void StoreMarks();
    void CopyMarksFrom(const TScanData& old);
    void ApplyFileFilter(const TFileFilter& filter, uint8_t setBit, uint8_t keepBits);
    void CalcStats(bool fromGrid);
    // The same figures of any row list, leaving the store's own figures alone.
    void CalcListStats(const TRecordList<TCmpRowItem>& list, TCmpStats& left, TCmpStats& right) const;
    void CalcRowStats(int32_t row);
    // Kept by every operation above that changes a grid row, and counted again once after the
    // rows were made anew. Rows written past these operations are not seen.
    const TRowFigures& RowFigures() const;
    void CountFolderRows(int32_t navRow);
    void RememberRow(int32_t listIndex);
    int32_t FindRememberedRow() const;

private:
    DWORD InitLists();
    void Refuse(DWORD code, uint8_t side, bool folder, const wchar_t* name, size_t units, int32_t withinDir = -1);

    // Pool versions that the upper-case copies were made from (0: none).
    uint64_t FUpperDVersion = 0;
    uint64_t FUpperFVersion = 0;

    TGrowBlock FSortScratch;
    // lstFile[0, FSortedFolderFiles) is made of folders' files each put in name order.
    uint32_t FSortedFolderFiles = 0;

    // Offsets + 1 of the shared file names by their hash, 0 for a free slot; empty while off.
    std::vector<uint32_t> FSharedNames;
    uint32_t FSharedCount = 0;
    bool FSharing = false;
    DWORD AddSharedFileName(const wchar_t* name, uint32_t bytes, uint32_t& offset);

    // The comparison rules the grid rows and the report rows were last built with: what those
    // rows show as the same time is what their plans and figures take as the same time.
    uint8_t FGridRules = 0;
    uint8_t FReportRules = 0;

    // -- view rows
    const TCmpRowItem* GridRow(int32_t row) const;
    TCmpRowItem* GridRows();
    const TCmpTreeItem* TreeRowItem(int32_t navRow) const;
    const TCmpFileItem* RowFileItem(int32_t row, bool left) const;
    int32_t FolderSide(int32_t folder) const;
    uint8_t UnreadSides(int32_t folder) const;
    int32_t DirPairIndex(int32_t folder) const;
    std::wstring DirRelPath(int32_t folder, bool upper) const;
    std::wstring DirFullPath(int32_t folder, bool upper) const;
    template <class Fn> void ForSelectedFileRows(Fn fn);
    // A command's mark: the person's only where it is not what the row's state gives anyway.
    void SetCommandMark(TCmpRowItem& r, uint8_t mark);
    // The comparison rules the grid rows were last made with (their default marks follow them).
    uint8_t FRowRules = 0;
    template <class Fn> void ForFolderRows(int32_t navRow, Fn fn);

    // -- the kept row figures
    bool RowFiguresKept() const;
    void ForgetRowFigures() { FFiguresKept = false; }
    // The row's part taken out before it changes, put back after.
    void UncountRow(const TCmpRowItem& r);
    void CountRow(const TCmpRowItem& r);
    mutable TRowFigures FFigures;
    mutable bool FFiguresKept = false;
    // The lists the figures were counted from: rows made anew elsewhere are counted again.
    mutable const TCmpRowItem* FFiguresRows = nullptr;
    mutable uint32_t FFiguresRowCount = 0;
    mutable uint32_t FFiguresFileCount = 0;
};
