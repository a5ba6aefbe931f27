/*
 * Collects the folders and files found on disk in flat tables that refer to each other by index,
 * with all names in one byte pool. ReadDir appends the entries of one folder, parents always
 * standing before their children. BuildTree has to follow the last addition: it upper-cases the
 * names, sorts nodes and files, links them and sums the sizes up to the root. After that the
 * accessors walk the tree by node position, and SortChildren fills the one list that
 * GetSortedChild reads. Methods that need memory return a Windows error code, 0 for success.
 */
#include "engine/ZANT_unit_PieTables.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_class_FolderLister.h"
#include "engine/ZANT_unit_FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Links between the tables are int32_t with -1 for none, so no table may outgrow the positive
// signed range.
constexpr uint32_t kMaxRecords = INT32_MAX;

// Appends to a table whose indices must stay 32-bit signed.
template <class T>
DWORD AddRecord(TRecordList<T>& list, const T& rec, uint32_t step) {
    if (list.Count() >= kMaxRecords) return ERROR_NOT_ENOUGH_MEMORY;
    // A full table gets a step cut to what is left below the limit: at capacity 2147483000 a step
    // of 4096 becomes 647.
    if (list.Count() == list.Capacity()) step = std::min(step, kMaxRecords - list.Capacity());
    return list.Add(rec, step);
}

uint64_t FindSize(const WIN32_FIND_DATAW& fd) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

}  // namespace

// ---------------------------------------------------------------- name pool

DWORD TPieNamePool::Reset(uint32_t capacity) {
    // The old block goes before the new one is asked for, so both need not fit in memory together.
    // The counters are cleared next, so a failed Resize leaves an empty pool with capacity 0.
    FBlock.Free();
    FCapacity = FUsed = 0;
    if (DWORD err = FBlock.Resize(capacity)) return err;
    FCapacity = capacity;
    return 0;
}

// bytes excludes the terminator and must be even, as for wide text. With the two zero bytes added,
// offsets stay even, which SortNodes relies on when it halves them. Adding "ab" to an empty pool
// gives offset 0 and FUsed 6, so the next name starts at 6.
DWORD TPieNamePool::Add(const wchar_t* name, uint32_t bytes, uint32_t step, uint32_t& offset) {
    const uint64_t need = static_cast<uint64_t>(FUsed) + bytes + 2;
    // Offsets are 32-bit: a pool past 4 GiB could not be addressed.
    if (need > UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    if (need > FCapacity) {
        // Grows by whole steps until the name fits: from 100 with step 64, a need of 230 leads to
        // 292. The minimum step of 2 ends the loop even when the step is 0.
        uint64_t capacity = FCapacity;
        while (capacity < need) capacity += std::max<uint32_t>(step, 2);
        // The last step may pass the 32-bit limit. need was checked against that limit, so the
        // name still fits after the cut.
        capacity = std::min<uint64_t>(capacity, UINT32_MAX);
        // The counters change only after the block has grown, so a failure here leaves them as
        // they were and nothing is added.
        if (DWORD err = FBlock.Resize(static_cast<size_t>(capacity))) return err;
        FCapacity = static_cast<uint32_t>(capacity);
    }
    offset = FUsed;
    std::memcpy(FBlock.Data() + FUsed, name, bytes);
    FBlock.Data()[FUsed + bytes] = 0;
    FBlock.Data()[FUsed + bytes + 1] = 0;
    FUsed = static_cast<uint32_t>(need);
    return 0;
}

// ---------------------------------------------------------------- filling

DWORD TPieTables::CreateTables() {
    UnreadDirs.clear();
    // Gives each table room for a single entry, where ResetTables takes the sizes in Steps. The
    // first error ends the chain and is returned; the tables after it are not touched.
    DWORD err = lstPieDir.Reset(1);
    if (!err) err = lstPieFile.Reset(1);
    if (!err) err = PieNames.Reset(1);
    if (!err) err = PieNamesUpper.Resize(1);
    if (!err) err = lstPieNode.Reset(1);
    if (!err) err = lstPieChildren.Reset(1);
    return err;
}

DWORD TPieTables::ResetTables() {
    UnreadDirs.clear();
    DWORD err = lstPieDir.Reset(Steps.Dirs);
    if (!err) err = lstPieFile.Reset(Steps.Files);
    if (!err) err = PieNames.Reset(Steps.NameBytes);
    if (!err) err = PieNamesUpper.Resize(Steps.NameBytes);
    // The old node index points into the tables just emptied.
    if (!err) err = lstPieNode.Reset(1);
    if (!err) err = lstPieChildren.Reset(1);
    return err;
}

DWORD TPieTables::AddDir(const std::wstring& name, DWORD attributes, int32_t parent, int32_t depth) {
    // Children follow their parents in the table: the totals rely on it.
    if (parent < -1 || (parent >= 0 && static_cast<uint32_t>(parent) >= lstPieDir.Count()))
        return ERROR_INVALID_PARAMETER;
    // NameLength is a 16-bit count of bytes, so 32767 characters (65534 bytes) fit and 32768 do
    // not.
    const uint64_t bytes = static_cast<uint64_t>(name.size()) * 2;
    if (bytes > UINT16_MAX) return ERROR_FILENAME_EXCED_RANGE;
    // Both must fit before either is written: a name without its record would be harmless, a
    // record without its name would not.
    if (lstPieDir.Count() >= kMaxRecords) return ERROR_NOT_ENOUGH_MEMORY;
    uint32_t offset = 0;
    if (DWORD err = PieNames.Add(name.c_str(), static_cast<uint32_t>(bytes), Steps.NameBytes, offset)) return err;
    TPieDirItem d{};
    d.Parent = parent;
    d.Depth = depth;
    // These positions are known only after sorting; LinkTables fills them in.
    d.NodePos = d.FirstChildPos = d.FirstFile = -1;
    // The directory bit is set whatever attributes the caller passed.
    d.Attributes = attributes | FILE_ATTRIBUTE_DIRECTORY;
    d.NameLength = static_cast<uint16_t>(bytes);
    d.NameOffset = offset;
    return AddRecord(lstPieDir, d, Steps.Dirs);
}

DWORD TPieTables::AddDir(const WIN32_FIND_DATAW& fd, int32_t parent, int32_t depth) {
    return AddDir(std::wstring(fd.cFileName), fd.dwFileAttributes, parent, depth);
}

DWORD TPieTables::AddFile(const WIN32_FIND_DATAW& fd, int32_t dir) {
    if (dir < 0 || static_cast<uint32_t>(dir) >= lstPieDir.Count()) return ERROR_INVALID_PARAMETER;
    // Checked before the name is added, as in AddDir, so a full table does not leave an unused
    // name in the pool.
    if (lstPieFile.Count() >= kMaxRecords) return ERROR_NOT_ENOUGH_MEMORY;
    const uint32_t bytes = WideStrByteLen(fd.cFileName);
    uint32_t offset = 0;
    if (DWORD err = PieNames.Add(fd.cFileName, bytes, Steps.NameBytes, offset)) return err;
    TPieFileItem f{};
    f.Dir = dir;
    // The chain of files is made by LinkTables, once the files of a folder stand together.
    f.Next = -1;
    f.Size = FindSize(fd);
    f.Attributes = fd.dwFileAttributes;
    // cFileName has room for 260 characters, so its length in bytes fits into 16 bits without the
    // check AddDir needs.
    f.NameLength = static_cast<uint16_t>(bytes);
    f.NameOffset = offset;
    return AddRecord(lstPieFile, f, Steps.Files);
}

DWORD TPieTables::ReadDir(TFileSystem& fs, const std::wstring& folder, int32_t dir, int32_t childDepth,
                          DWORD& listError) {
    // Two kinds of failure are kept apart. The return value reports that the tables could not take
    // an entry; listError reports that the folder could not be read to its end, in which case the
    // entries already added stay and 0 is returned.
    listError = 0;
    WIN32_FIND_DATAW fd;
    TFindHandle find;
    if (!fs.FindFirst(find, folder, fd)) {
        const DWORD e = GetLastError();
        // A failure without an error code still has to show, because a listError of 0 means the
        // listing was complete.
        listError = e ? e : ERROR_READ_FAULT;
        return 0;
    }
    // FindFirst has already delivered an entry, so the body runs before the first FindNext. The
    // dot names are left out, as they stand for the folder itself and its parent and would turn
    // the tree into a loop.
    do {
        DWORD err = 0;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            err = AddFile(fd, dir);
        else if (!IsDotName(fd.cFileName))
            err = AddDir(fd, dir, childDepth);
        if (err) return err;
    } while (fs.FindNext(find, fd));
    // Read before find goes out of scope, since closing the listing may change the last error.
    // Only ERROR_NO_MORE_FILES means that every entry was seen.
    const DWORD e = GetLastError();
    if (e != ERROR_NO_MORE_FILES) listError = e ? e : ERROR_READ_FAULT;
    return 0;
}

std::wstring TPieTables::DirName(int32_t dir) const {
    // dir must be a valid index; the callers here make sure of it. NameLength counts bytes, hence
    // the halving.
    const TPieDirItem& d = lstPieDir[static_cast<uint32_t>(dir)];
    return std::wstring(PieNames.At(d.NameOffset), d.NameLength / 2);
}

std::wstring TPieTables::DirPath(int32_t dir) const {
    if (dir < 0 || static_cast<uint32_t>(dir) >= lstPieDir.Count()) return {};
    std::vector<int32_t> chain;
    // Climbs from the folder to the root, then the names are written in reverse: the chain b, a,
    // "C:" gives "C:\a\b\". The climb ends because AddDir accepts only parents already in the
    // table, so each step goes to a lower index.
    for (int32_t d = dir; d >= 0; d = lstPieDir[static_cast<uint32_t>(d)].Parent) chain.push_back(d);
    std::wstring path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += DirName(*it);
        path += L'\\';
    }
    return path;
}

// ---------------------------------------------------------------- the tree

DWORD TPieTables::PrepareUpperNames() {
    const uint32_t used = PieNames.Used();
    if (DWORD err = PieNamesUpper.Resize(std::max<uint32_t>(used, 1))) return err;
    if (used == 0) return 0;
    // The copy has the same layout as the pool, so one NameOffset finds a name in both. The zero
    // terminators are converted along with the text, as CharUpperBuffW goes by count and does not
    // stop at them.
    std::memcpy(PieNamesUpper.Data(), PieNames.Data(), used);
    const DWORD chars = used / 2;
    DWORD done = 0;
    try {
        done = CharUpperBuffW(reinterpret_cast<wchar_t*>(PieNamesUpper.Data()), chars);
    } catch (...) {
        done = 0;
    }
    // A short conversion is logged but does not fail the build; names left as they were then sort
    // by their own case.
    if (done != chars)
        LogException(L"frmPie.PreparelstNameUpper: CharUpperBuff = " + std::to_wstring(done));
    return 0;
}

void TPieTables::SortNodes() {
    const TPieDirItem* dirs = lstPieDir.Data();
    const wchar_t* upper = reinterpret_cast<const wchar_t*>(PieNamesUpper.Data());
    // Orders by parent index, then by upper-case name, then by table index. The last key gives
    // names that compare equal a fixed order, which std::sort alone would not.
    auto less = [&](const TPieNodeItem& a, const TPieNodeItem& b) {
        const TPieDirItem& x = dirs[a.Dir];
        const TPieDirItem& y = dirs[b.Dir];
        if (x.Parent != y.Parent) return x.Parent < y.Parent;
        // Offsets count bytes while upper points to wide characters, hence the halving; the
        // lengths are passed on in bytes.
        const int c = CompareWideBuf(upper + x.NameOffset / 2, upper + y.NameOffset / 2, x.NameLength, y.NameLength);
        return c != 0 ? c < 0 : a.Dir < b.Dir;
    };
    // Entry 0 is the root and stays first.
    if (lstPieNode.Count() > 2) std::sort(lstPieNode.begin() + 1, lstPieNode.end(), less);
}

void TPieTables::SortFiles() {
    // Groups the files by folder, largest first; files of equal size come in no fixed order. The
    // records themselves move, so a file index taken before this sort no longer names the same
    // file.
    std::sort(lstPieFile.begin(), lstPieFile.end(), [](const TPieFileItem& a, const TPieFileItem& b) {
        if (a.Dir != b.Dir) return a.Dir < b.Dir;
        return a.Size > b.Size;
    });
}

void TPieTables::LinkTables() {
    TPieDirItem* dirs = lstPieDir.Data();
    TPieFileItem* files = lstPieFile.Data();
    TPieNodeItem* nodes = lstPieNode.Data();
    const uint32_t dirCount = lstPieDir.Count(), fileCount = lstPieFile.Count(), nodeCount = lstPieNode.Count();
    // Starts from nothing, so linking can be repeated. A folder without files or children keeps
    // these values.
    for (uint32_t d = 0; d < dirCount; ++d) {
        dirs[d].NodePos = dirs[d].FirstChildPos = dirs[d].FirstFile = -1;
        dirs[d].FilesBytes = dirs[d].SubtreeBytes = 0;
        dirs[d].FileCount = dirs[d].SubtreeFileCount = dirs[d].ChildCount = 0;
    }
    for (uint32_t i = 0; i < fileCount; ++i) {
        TPieFileItem& f = files[i];
        TPieDirItem& d = dirs[f.Dir];
        // Relies on SortFiles having put each folder's files side by side. For files of folders 0,
        // 0, 2 the Next links are 1, -1, -1; FirstFile is 0 for folder 0 and 2 for folder 2, while
        // folder 1 keeps -1.
        if (i == 0 || files[i - 1].Dir != f.Dir) d.FirstFile = static_cast<int32_t>(i);
        f.Next = i + 1 < fileCount && files[i + 1].Dir == f.Dir ? static_cast<int32_t>(i + 1) : -1;
        d.FilesBytes += f.Size;
        ++d.FileCount;
    }
    for (uint32_t pos = 0; pos < nodeCount; ++pos) {
        TPieNodeItem& n = nodes[pos];
        dirs[n.Dir].NodePos = static_cast<int32_t>(pos);
        const int32_t parent = dirs[n.Dir].Parent;
        if (parent < 0) continue;
        // Siblings are neighbours after the sort: a new parent starts a new chain.
        if (pos == 0 || dirs[nodes[pos - 1].Dir].Parent != parent)
            dirs[parent].FirstChildPos = static_cast<int32_t>(pos);
        else
            nodes[pos - 1].NextSibling = static_cast<int32_t>(pos);
    }
    // Needs a pass of its own: a folder's FirstChildPos may be set by a node that stands behind
    // the folder's own node, so it is complete only when the pass above has ended.
    for (uint32_t pos = 0; pos < nodeCount; ++pos) {
        TPieNodeItem& n = nodes[pos];
        const TPieDirItem& d = dirs[n.Dir];
        n.ParentPos = d.Parent >= 0 ? dirs[d.Parent].NodePos : -1;
        n.FirstChild = d.FirstChildPos;
        n.FirstFile = d.FirstFile;
        if (d.Parent >= 0) ++dirs[d.Parent].ChildCount;
    }
}

void TPieTables::SumSubtree() {
    // Every folder stands behind its parent in the table, so one pass from the end adds each
    // finished subtree to its parent: no recursion, however deep the tree.
    TPieDirItem* dirs = lstPieDir.Data();
    const uint32_t count = lstPieDir.Count();
    for (uint32_t d = 0; d < count; ++d) {
        dirs[d].SubtreeBytes = dirs[d].FilesBytes;
        dirs[d].SubtreeFileCount = dirs[d].FileCount;
    }
    // Runs from the last folder down to entry 1, as entry 0 has no parent to add to. In a chain of
    // three folders holding 5, 10 and 20 bytes, the middle one first becomes 30 and then the root
    // 35.
    for (uint32_t d = count; d-- > 1;) {
        const int32_t parent = dirs[d].Parent;
        if (parent < 0) continue;
        dirs[parent].SubtreeBytes += dirs[d].SubtreeBytes;
        dirs[parent].SubtreeFileCount += dirs[d].SubtreeFileCount;
    }
}

DWORD TPieTables::BuildTree() {
    if (DWORD err = PrepareUpperNames()) return err;
    const uint32_t count = lstPieDir.Count();
    // Takes room for all nodes at once, so the Adds below need no growth that could fail.
    if (DWORD err = lstPieNode.Reset(std::max<uint32_t>(count, 1))) return err;
    for (uint32_t i = 0; i < count; ++i) {
        TPieNodeItem n{static_cast<int32_t>(i), -1, -1, -1, -1};
        lstPieNode.Add(n, 1);
    }
    // The child list holds copies of nodes, which the rebuild makes stale.
    if (DWORD err = lstPieChildren.Reset(1)) return err;
    // The order matters: LinkTables reads neighbours in the sorted tables, and SumSubtree starts
    // from the FilesBytes that LinkTables adds up.
    SortNodes();
    SortFiles();
    LinkTables();
    SumSubtree();
    return 0;
}

// ---------------------------------------------------------------- accessors

const TPieNodeItem& TPieTables::NodeOf(int32_t pos) const {
    // Stands in for an invalid position, so callers always get a record to read. Its links are -1
    // because 0 would name a real entry.
    static const TPieNodeItem none{-1, -1, -1, -1, -1};
    return ValidNode(pos) ? lstPieNode[static_cast<uint32_t>(pos)] : none;
}

const TPieDirItem& TPieTables::DirOf(int32_t pos) const {
    static const TPieDirItem none{-1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    const TPieDirItem* d = NodeDir(pos);
    return d ? *d : none;
}

const TPieFileItem& TPieTables::FileOf(int32_t file) const {
    static const TPieFileItem none{-1, -1, 0, 0, 0, 0};
    return ValidFile(file) ? lstPieFile[static_cast<uint32_t>(file)] : none;
}

const TPieDirItem* TPieTables::NodeDir(int32_t pos) const {
    if (!ValidNode(pos)) return nullptr;
    return &lstPieDir[static_cast<uint32_t>(lstPieNode[static_cast<uint32_t>(pos)].Dir)];
}

std::wstring TPieTables::NodeName(int32_t pos) const {
    // Only the shown name goes through DisplayCase; NodePath returns the names as they were
    // stored.
    return ValidNode(pos) ? DisplayCase(DirName(NodeOf(pos).Dir)) : std::wstring();
}

std::wstring TPieTables::NodePath(int32_t pos) const {
    return ValidNode(pos) ? DirPath(NodeOf(pos).Dir) : std::wstring();
}

std::wstring TPieTables::FileName(int32_t file) const {
    if (!ValidFile(file)) return {};
    const TPieFileItem& f = FileOf(file);
    return DisplayCase(std::wstring(PieNames.At(f.NameOffset), f.NameLength / 2));
}

DWORD TPieTables::SortChildren(int32_t pos) {
    // There is one list for the whole object: each call replaces the last result, and an invalid
    // position leaves it empty and still returns 0.
    lstPieChildren.SetCount(0);
    const TPieDirItem* parent = NodeDir(pos);
    if (!parent) return 0;
    const uint32_t want = static_cast<uint32_t>(std::max(parent->ChildCount, 0));
    if (want > lstPieChildren.Capacity())
        if (DWORD err = lstPieChildren.SetCapacity(want)) return err;
    // The nodes are copied, so sorting by size leaves lstPieNode in name order, on which the
    // sibling links depend.
    for (int32_t c = FirstChild(pos); c >= 0 && lstPieChildren.Count() < want; c = NextSibling(c))
        lstPieChildren.Add(lstPieNode[static_cast<uint32_t>(c)], 1);
    const TPieDirItem* dirs = lstPieDir.Data();
    // Largest subtree first: children of 5, 9 and 5 bytes at positions 3, 4 and 5 come out as 4,
    // 3, 5.
    std::sort(lstPieChildren.begin(), lstPieChildren.end(), [dirs](const TPieNodeItem& a, const TPieNodeItem& b) {
        const TPieDirItem& x = dirs[a.Dir];
        const TPieDirItem& y = dirs[b.Dir];
        if (x.SubtreeBytes != y.SubtreeBytes) return x.SubtreeBytes > y.SubtreeBytes;
        return x.NodePos < y.NodePos;  // equal sizes keep the name order
    });
    return 0;
}

// i counts in the order SortChildren made, so that call must come first. False past the end lets a
// caller count up until it stops. Both records are copies and stay usable after the list is filled
// again.
bool TPieTables::GetSortedChild(int32_t i, TPieNodeItem& node, TPieDirItem& dir) const {
    if (i < 0 || static_cast<uint32_t>(i) >= lstPieChildren.Count()) return false;
    node = lstPieChildren[static_cast<uint32_t>(i)];
    dir = lstPieDir[static_cast<uint32_t>(node.Dir)];
    return true;
}
