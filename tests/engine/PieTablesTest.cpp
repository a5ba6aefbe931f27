// The disk-usage tables and their scan. The tables alone, filled by hand, for the orders and the
// 64-bit sums; the scan on real trees through the run controller, to its end message, for the
// totals, the growth of the tables, links that lead back up, a stop half-way, folders that
// cannot be listed and the controller's busy state.
#include "engine/ZANT_unit_PieTables.h"
#include "engine/ZANT_unit_PieTables_Scan.h"
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

WIN32_FIND_DATAW Found(const std::wstring& name, uint64_t size = 0, DWORD attr = FILE_ATTRIBUTE_ARCHIVE) {
    WIN32_FIND_DATAW fd{};
    fd.dwFileAttributes = attr;
    fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(size);
    wcsncpy(fd.cFileName, name.c_str(), MAX_PATH - 1);
    return fd;
}

// The node positions of a folder's children, in link order.
std::vector<int32_t> Children(const TPieTables& t, int32_t pos) {
    std::vector<int32_t> out;
    for (int32_t c = t.FirstChild(pos); c >= 0; c = t.NextSibling(c)) out.push_back(c);
    return out;
}

Strings ChildNames(const TPieTables& t, int32_t pos) {
    Strings out;
    for (int32_t c : Children(t, pos)) out.push_back(t.NodeName(c));
    return out;
}

std::vector<uint64_t> FileSizes(const TPieTables& t, int32_t pos) {
    std::vector<uint64_t> out;
    for (int32_t f = t.FirstFile(pos); f >= 0; f = t.FileNext(f)) out.push_back(t.FileSize(f));
    return out;
}

// ---------------------------------------------------------------- the tables alone

class PieTablesAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(T.CreateTables(), 0u);
        ASSERT_EQ(T.ResetTables(), 0u);
        ASSERT_EQ(T.AddDir(L"C:\\root", FILE_ATTRIBUTE_DIRECTORY, -1, -1), 0u);
    }
    int32_t Dir(const std::wstring& name, int32_t parent = 0) {
        EXPECT_EQ(T.AddDir(Found(name, 0, FILE_ATTRIBUTE_DIRECTORY), parent, T.lstPieDir[parent].Depth + 1), 0u);
        return static_cast<int32_t>(T.lstPieDir.Count() - 1);
    }
    void File(const std::wstring& name, uint64_t size, int32_t dir = 0) {
        EXPECT_EQ(T.AddFile(Found(name, size), dir), 0u);
    }
    TPieTables T;
};

TEST_F(PieTablesAlone, FoldersSortByUpperCaseNameInCodeUnitOrder) {
    struct TCase {
        const char* What;
        Strings Names, Expected;
    };
    const TCase cases[] = {
        {"case is ignored", {L"beta", L"Alpha", L"gamma"}, {L"Alpha", L"beta", L"gamma"}},
        {"a name before its longer forms", {L"ab", L"a", L"a_"}, {L"a", L"ab", L"a_"}},
        {"digits by code unit, not by value", {L"x10", L"x9", L"X1"}, {L"X1", L"x10", L"x9"}},
        {"by code unit, not by the locale", {L"\u00e9t\u00e9", L"zoo", L"Ete"}, {L"Ete", L"zoo", L"\u00e9t\u00e9"}},
        {"names in capitals shown in display case", {L"WINDOWS", L"Users"}, {L"Users", L"Windows"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(T.ResetTables(), 0u);
        ASSERT_EQ(T.AddDir(L"C:\\root", FILE_ATTRIBUTE_DIRECTORY, -1, -1), 0u);
        for (const std::wstring& n : c.Names) Dir(n);
        ASSERT_EQ(T.BuildTree(), 0u);
        EXPECT_EQ(ChildNames(T, 0), c.Expected);
    }
}

TEST_F(PieTablesAlone, FilesGoLargestFirstAndChildrenByTheirSubtreeSize) {
    // Sizes past 32 bits, and sums past them, in the files, their folder and the subtrees.
    const int32_t small = Dir(L"small");
    const int32_t big = Dir(L"big");
    const int32_t mid = Dir(L"mid");
    const int32_t deep = Dir(L"deep", small);
    File(L"ten", 10);
    File(L"huge", 2000000000000ull);
    File(L"mid", 5000000000ull);
    File(L"a", 1, small);
    File(L"b", 3000000000000ull, deep);  // the small folder is large through its subfolder
    File(L"c", 4000000000ull, big);
    File(L"d", 4300000000ull, mid);
    ASSERT_EQ(T.BuildTree(), 0u);

    EXPECT_EQ(FileSizes(T, 0), (std::vector<uint64_t>{2000000000000ull, 5000000000ull, 10}));
    EXPECT_EQ(T.FileName(T.FirstFile(0)), L"huge");
    EXPECT_EQ(T.FilesBytes(0), 2005000000010ull);
    EXPECT_EQ(T.FileCount(0), 3);
    EXPECT_EQ(T.SubtreeBytes(0), 2005000000010ull + 1 + 3000000000000ull + 4000000000ull + 4300000000ull);
    EXPECT_EQ(T.SubtreeFileCount(0), 7);

    ASSERT_EQ(T.SortChildren(0), 0u);
    Strings sorted;
    std::vector<uint64_t> sizes;
    TPieNodeItem node;
    TPieDirItem dir;
    for (int32_t i = 0; T.GetSortedChild(i, node, dir); ++i) {
        sorted.push_back(T.NodeName(T.lstPieDir[node.Dir].NodePos));
        sizes.push_back(dir.SubtreeBytes);
    }
    EXPECT_EQ(sorted, (Strings{L"small", L"mid", L"big"}));
    EXPECT_EQ(sizes, (std::vector<uint64_t>{3000000000001ull, 4300000000ull, 4000000000ull}));
    // A folder's children, asked again for another folder, are that folder's alone.
    ASSERT_EQ(T.SortChildren(T.lstPieDir[small].NodePos), 0u);
    ASSERT_TRUE(T.GetSortedChild(0, node, dir));
    EXPECT_EQ(node.Dir, deep);
    EXPECT_FALSE(T.GetSortedChild(1, node, dir));
}

TEST_F(PieTablesAlone, AccessorsRefuseWhatIsOutOfRange) {
    File(L"f", 1);
    ASSERT_EQ(T.BuildTree(), 0u);
    for (int32_t pos : {-1, 1, 1000}) {
        EXPECT_EQ(T.NodeName(pos), L"");
        EXPECT_EQ(T.NodePath(pos), L"");
        EXPECT_EQ(T.FirstChild(pos), -1);
        EXPECT_EQ(T.FirstFile(pos), -1);
        EXPECT_EQ(T.SubtreeBytes(pos), 0u);
        EXPECT_EQ(T.SortChildren(pos), 0u);
    }
    for (int32_t file : {-1, 1}) {
        EXPECT_EQ(T.FileSize(file), 0u);
        EXPECT_EQ(T.FileName(file), L"");
        EXPECT_EQ(T.FileNext(file), -1);
    }
    // A folder cannot come before its parent, nor a file without its folder.
    EXPECT_NE(T.AddDir(L"x", 0, 5, 0), 0u);
    EXPECT_NE(T.AddFile(Found(L"x", 1), 3), 0u);
}

// ---------------------------------------------------------------- the scan

class PieScan : public ::testing::Test {
protected:
    void SetUp() override { Run.FileSystem = &Fs; }
    void TearDown() override {
        Fs.Release();
        Run.StopAll();
        for (const std::wstring& l : Links) EXPECT_TRUE(RemoveFolderLink(l)) << WideToUtf8(l);
        TGrowBlock::SetSizeLimit(0);
    }

    std::wstring P(const std::wstring& rel) const { return Root + rel; }
    void Folder(const std::wstring& rel) {
        DWORD code = 0;
        ASSERT_TRUE(ForceFolders(P(rel), code)) << WideToUtf8(rel);
    }
    void File(const std::wstring& rel, size_t size) {
        ASSERT_TRUE(WriteTestFile(P(rel), std::string(size, 'x'))) << WideToUtf8(rel);
    }
    void Link(const std::wstring& link, const std::wstring& target) {
        ASSERT_TRUE(MakeFolderLink(link, target)) << WideToUtf8(link);
        Links.push_back(link);
    }

    size_t Ends() const { return Wnd.Codes(WM_ZANT_PIESCAN).size(); }
    TPieScanEvents Events() {
        TPieScanEvents e;
        e.OnStatus = [this](const std::wstring& s) { Statuses.push_back(s); };
        e.OnTerminated = [this] {
            ++Terminated;
            EndsAtTerminate = Ends();
        };
        return e;
    }
    void Start(const std::wstring& path) {
        EndsBefore = Ends();
        Terminated = 0;
        ASSERT_TRUE(Run.StartPieScan(Wnd.Handle(), path, Events()));
    }
    // Waits for the end message and hands it to the controller, as the disk-usage view does.
    void WaitForEnd() {
        ASSERT_TRUE(PumpUntil([&] { return Ends() > EndsBefore; }));
        EXPECT_EQ(Ends(), EndsBefore + 1);
        EXPECT_NE(Wnd.Codes(WM_ZANT_PIESCAN).back(), 0u);  // the watcher's thread id
        EXPECT_EQ(Terminated, 1);
        EXPECT_EQ(EndsAtTerminate, EndsBefore);  // the end event runs before the message
        Run.PieScanFinished();
        EXPECT_FALSE(Run.PieSlot.Set());
    }
    void ScanToEnd(const std::wstring& path) {
        Start(path);
        WaitForEnd();
    }
    TPieTables& T() { return *Run.PieTables; }
    // The node of a folder by its path below the root ("" for the root).
    int32_t Node(const std::wstring& rel) {
        for (int32_t pos = 0; pos < T().NodeCount(); ++pos)
            if (UpperCopy(T().NodePath(pos)) == UpperCopy(Root + rel)) return pos;
        return -1;
    }
    bool IsUnread(int32_t pos, DWORD code) {
        for (const TPieUnreadDir& u : T().UnreadDirs)
            if (T().lstPieDir[u.Dir].NodePos == pos) return u.Code == code;
        return false;
    }

    TTempDir Dir{L"pie"};
    std::wstring Root = Dir / L"root\\";
    TFaultyFileSystem Fs;
    TDoRun Run;
    TMessageRecorder Wnd;
    Strings Links;
    Strings Statuses;
    int Terminated = 0;
    size_t EndsBefore = 0, EndsAtTerminate = 0;
};

TEST_F(PieScan, TotalsOfEveryFolderMatchTheTreeMade) {
    // folder -> sizes of its own files; every folder of the tree is listed.
    const std::map<std::wstring, std::vector<size_t>> tree = {
        {L"", {100, 7}},
        {L"a\\", {30}},
        {L"a\\a1\\", {5, 6, 7}},
        {L"a\\a1\\deep\\", {1000}},
        {L"a\\a2\\", {}},
        {L"b\\", {}},
        {L"b\\b1\\", {400, 1}},
        {L"empty\\", {}},
    };
    Folder(L"");
    for (const auto& [rel, sizes] : tree) {
        Folder(rel);
        for (size_t i = 0; i < sizes.size(); ++i) File(rel + L"f" + std::to_wstring(i) + L".bin", sizes[i]);
    }
    ScanToEnd(Root);
    ASSERT_FALSE(Run.PieProgress.Aborted);
    EXPECT_EQ(Run.PieProgress.Error, 0u);
    EXPECT_EQ(Run.PieProgress.DirsScanned, static_cast<int32_t>(tree.size()));
    EXPECT_EQ(Run.PieProgress.DurationText.substr(0, 2), L" (");
    EXPECT_TRUE(T().UnreadDirs.empty());
    ASSERT_EQ(T().NodeCount(), static_cast<int32_t>(tree.size()));
    ASSERT_EQ(T().lstPieDir.Count(), tree.size());
    EXPECT_EQ(T().NodePath(0), Root);
    EXPECT_EQ(T().lstPieDir[T().lstPieNode[0].Dir].Parent, -1);

    for (const auto& [rel, sizes] : tree) {
        SCOPED_TRACE(WideToUtf8(rel));
        uint64_t own = 0, below = 0;
        int32_t ownCount = static_cast<int32_t>(sizes.size()), belowCount = 0, children = 0;
        for (size_t s : sizes) own += s;
        for (const auto& [other, otherSizes] : tree) {
            if (other.size() <= rel.size() || other.compare(0, rel.size(), rel) != 0) continue;
            if (other.find(L'\\', rel.size()) == other.size() - 1) ++children;
            for (size_t s : otherSizes) below += s;
            belowCount += static_cast<int32_t>(otherSizes.size());
        }
        const int32_t pos = Node(rel);
        ASSERT_GE(pos, 0);
        EXPECT_EQ(T().FilesBytes(pos), own);
        EXPECT_EQ(T().FileCount(pos), ownCount);
        EXPECT_EQ(T().SubtreeBytes(pos), own + below);
        EXPECT_EQ(T().SubtreeFileCount(pos), ownCount + belowCount);
        EXPECT_EQ(T().NodeDir(pos)->ChildCount, children);
        EXPECT_EQ(static_cast<int32_t>(Children(T(), pos).size()), children);
        EXPECT_EQ(T().HasChildren(pos), children > 0);
        std::vector<uint64_t> want(sizes.begin(), sizes.end());
        std::sort(want.rbegin(), want.rend());
        EXPECT_EQ(FileSizes(T(), pos), want);
        for (int32_t c : Children(T(), pos)) EXPECT_EQ(T().lstPieNode[c].ParentPos, pos);
    }
    EXPECT_EQ(ChildNames(T(), 0), (Strings{L"a", L"b", L"empty"}));
    ASSERT_GE(Statuses.size(), 2u);
    EXPECT_EQ(Statuses[0], L"The scan of the disk is running...");
    EXPECT_EQ(Statuses[1], L"Reading for [" + StripPathDelim(Root) + L"] : scanned 0 directories");
}

TEST_F(PieScan, AnEmptyFolderIsOneRecordOfNothing) {
    Folder(L"");
    ScanToEnd(Root);
    ASSERT_FALSE(Run.PieProgress.Aborted);
    EXPECT_EQ(T().lstPieDir.Count(), 1u);
    EXPECT_EQ(T().lstPieFile.Count(), 0u);
    ASSERT_EQ(T().NodeCount(), 1);
    EXPECT_EQ(T().SubtreeBytes(0), 0u);
    EXPECT_FALSE(T().HasChildren(0));
    EXPECT_EQ(T().FirstFile(0), -1);
}

TEST_F(PieScan, ADriveRootIsNamedByItsLetterAndListedFirst) {
    // Held at its first folder below the root, the scan shows how it began; it goes no further.
    Fs.Hold(L"C:\\windows\\");
    Start(L"C:\\");
    ASSERT_TRUE(PumpUntil([&] { return Fs.HeldReached(); }));
    Run.AbortPieScan();
    Fs.Release();
    WaitForEnd();
    EXPECT_TRUE(Run.PieProgress.Aborted);
    EXPECT_EQ(Fs.FindFirstCount(L"C:\\"), 1u);
    ASSERT_GT(T().lstPieDir.Count(), 1u);
    EXPECT_EQ(T().DirPath(0), L"C:\\");
    EXPECT_EQ(std::wstring(T().PieNames.At(T().lstPieDir[0].NameOffset), T().lstPieDir[0].NameLength / 2), L"C:");
    EXPECT_EQ(T().NodeCount(), 0);  // a stopped scan builds no tree
}

TEST_F(PieScan, TablesGrowPastTheirFirstCapacity) {
    T().Steps = {4, 8, 64};
    uint64_t total = 0;
    uint32_t files = 0;
    for (int d = 0; d < 9; ++d) {
        const std::wstring rel = L"folder_with_a_long_name_" + std::to_wstring(d) + L"\\";
        Folder(rel);
        for (int f = 0; f <= d; ++f) {
            File(rel + L"file_" + std::to_wstring(f) + L".dat", static_cast<size_t>(d * 10 + f + 1));
            total += static_cast<uint64_t>(d * 10 + f + 1);
            ++files;
        }
    }
    ScanToEnd(Root);
    ASSERT_FALSE(Run.PieProgress.Aborted);
    EXPECT_EQ(T().lstPieDir.Count(), 10u);
    EXPECT_EQ(T().lstPieFile.Count(), files);
    EXPECT_GT(T().lstPieDir.Capacity(), 4u);
    EXPECT_EQ(T().lstPieDir.Capacity() % 4, 0u);
    EXPECT_GT(T().lstPieFile.Capacity(), 8u);
    EXPECT_GT(T().PieNames.Capacity(), 64u);
    EXPECT_EQ(T().SubtreeBytes(0), total);
    EXPECT_EQ(T().SubtreeFileCount(0), static_cast<int32_t>(files));
    // The names survive the moves of their pool.
    const int32_t last = Node(L"folder_with_a_long_name_8\\");
    ASSERT_GE(last, 0);
    EXPECT_EQ(T().NodeName(last), L"folder_with_a_long_name_8");
    EXPECT_EQ(T().FileName(T().FirstFile(last)), L"file_8.dat");
}

TEST_F(PieScan, ATableThatCannotGrowEndsTheScanAsFailed) {
    T().Steps = {4, 8, 64};
    for (int f = 0; f < 40; ++f) File(L"sub\\name_of_some_length_" + std::to_wstring(f) + L".txt", 1);
    // Enough for the first capacities, not for what the tree needs.
    TGrowBlock::SetSizeLimit(512);
    ScanToEnd(Root);
    TGrowBlock::SetSizeLimit(0);
    EXPECT_TRUE(Run.PieProgress.Aborted);
    EXPECT_EQ(Run.PieProgress.Error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(Run.PieProgress.DurationText, L"");
    EXPECT_EQ(T().NodeCount(), 0);
}

TEST_F(PieScan, ALinkBackUpTheTreeIsNotEntered) {
    struct TCase {
        const char* What;
        const wchar_t* Link;    // below the root
        const wchar_t* Target;  // below the temporary folder
        const wchar_t* Unread;  // the folder not entered, below the root
        uint64_t Bytes;         // what the root holds in all
    };
    // root\own.bin has 10 bytes, root\a\in.bin 20, and the folder above the root 5.
    const TCase cases[] = {
        {"a link to the root itself", L"a\\loop", L"root\\", L"a\\loop\\", 30},
        {"a link to its own folder", L"a\\self", L"root\\a\\", L"a\\self\\", 30},
        // Entered, it shows the folder above the root; the root met there again is not entered.
        {"a link above the root", L"up", L"", L"up\\root\\", 35},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        File(L"own.bin", 10);
        File(L"a\\in.bin", 20);
        ASSERT_TRUE(WriteTestFile(Dir / L"above.bin", std::string(5, 'x')));
        Link(P(c.Link), Dir / c.Target);
        ScanToEnd(Root);
        ASSERT_FALSE(Run.PieProgress.Aborted);
        const int32_t unread = Node(c.Unread);
        ASSERT_GE(unread, 0);
        EXPECT_TRUE(IsUnread(unread, ERROR_CANT_RESOLVE_FILENAME));
        EXPECT_EQ(T().SubtreeBytes(unread), 0u);
        EXPECT_FALSE(T().HasChildren(unread));
        EXPECT_EQ(T().SubtreeBytes(0), c.Bytes);
        EXPECT_LT(T().lstPieDir.Count(), 10u);
        ASSERT_TRUE(RemoveFolderLink(Links.back()));
        Links.pop_back();
    }
}

TEST_F(PieScan, AStopHalfWayBuildsNoTree) {
    File(L"b\\x.bin", 3);
    File(L"b\\c\\x.bin", 3);
    Fs.Hold(P(L"b\\"));
    Start(Root);
    ASSERT_TRUE(PumpUntil([&] { return Fs.HeldReached(); }));
    Run.AbortPieScan();
    Fs.Release();
    WaitForEnd();
    EXPECT_TRUE(Run.PieProgress.Aborted);
    EXPECT_EQ(Run.PieProgress.Error, 0u);
    // Stopped after the folder it was listing: the folder found there was never listed.
    EXPECT_EQ(Fs.FindFirstCount(P(L"b\\")), 1u);
    EXPECT_EQ(Fs.FindFirstCount(P(L"b\\c\\")), 0u);
    EXPECT_EQ(T().lstPieDir.Count(), 3u);
    EXPECT_EQ(Run.PieProgress.DirsScanned, 2);
    EXPECT_EQ(T().NodeCount(), 0);
    EXPECT_EQ(T().NodePath(0), L"");
}

TEST_F(PieScan, AFolderThatCannotBeListedAddsNothingAndIsKeptAsUnread) {
    struct TCase {
        const char* What;
        TFsCall Call;
        int Pass;  // listing calls that succeed first
        bool Partly;  // one of the folder's two files was found before the break
    };
    const TCase cases[] = {
        {"not listed at all", TFsCall::FindFirst, 0, false},
        // Every listing starts with "." and "..": the break comes after them and one file.
        {"a listing that breaks off", TFsCall::FindNext, 2, true},
    };
    File(L"locked\\one.bin", 1000);
    File(L"locked\\two.bin", 2000);
    File(L"open\\two.bin", 20);
    File(L"three.bin", 3);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Fs.Clear();
        Fs.Fail(c.Call, L"\\locked\\", ERROR_ACCESS_DENIED, -1, c.Pass);
        ScanToEnd(Root);
        ASSERT_FALSE(Run.PieProgress.Aborted);
        const int32_t locked = Node(L"locked\\");
        ASSERT_GE(locked, 0);
        EXPECT_TRUE(IsUnread(locked, ERROR_ACCESS_DENIED));
        EXPECT_EQ(T().UnreadDirs.size(), 1u);
        const uint64_t lockedBytes = T().SubtreeBytes(locked);
        if (c.Partly)
            EXPECT_TRUE(lockedBytes == 1000 || lockedBytes == 2000) << lockedBytes;
        else
            EXPECT_EQ(lockedBytes, 0u);
        EXPECT_EQ(T().SubtreeBytes(Node(L"open\\")), 20u);
        EXPECT_EQ(T().SubtreeBytes(0), 23u + lockedBytes);
    }
}

TEST_F(PieScan, TheControllerIsBusyWhileItRuns) {
    File(L"a\\x.bin", 1);
    File(L"b\\x.bin", 1);
    EXPECT_FALSE(Run.IsBusy());
    Fs.Hold(P(L"b\\"));
    Start(Root);
    ASSERT_TRUE(PumpUntil([&] { return Fs.HeldReached(); }));
    EXPECT_TRUE(Run.IsBusy());
    // One disk-usage scan at a time.
    EXPECT_FALSE(Run.StartPieScan(Wnd.Handle(), Root, Events()));
    Run.PieScanFinished();  // too early: the job still runs
    EXPECT_TRUE(Run.PieSlot.Set());
    Fs.Release();
    WaitForEnd();
    EXPECT_FALSE(Run.PieProgress.Aborted);
    EXPECT_FALSE(Run.IsBusy());

    // With no window to tell, the controller takes the end itself: the next scan may start.
    Terminated = 0;
    ASSERT_TRUE(Run.StartPieScan(NoWindow, Root, Events()));
    ASSERT_TRUE(PumpUntil([&] { return !Run.IsBusy(); }));
    EXPECT_FALSE(Run.PieSlot.Set());
    EXPECT_EQ(Terminated, 1);
    EXPECT_FALSE(Run.PieProgress.Aborted);
    EXPECT_EQ(T().SubtreeBytes(0), 2u);
}

}  // namespace
