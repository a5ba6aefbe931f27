// The compare and refresh scans and the content comparison, run as the main window runs them:
// started through the run controller on real folders, their messages received by a window.
#include "engine/ZANT_unit_DoRun.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_BaseLog.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// File times count in units of 100 nanoseconds, so a second is 10,000,000 of them. An hour is
// 36,000,000,000, more than 32 bits hold, which is why the constants and offsets are 64 bits wide.
constexpr int64_t kSecond = 10000000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr uint64_t kBaseTime = 132223104000000000ull;  // 2020

// Sets only the last write time; creation and access time are passed as null and stay as they are.
// FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder as well as a file. Returns false
// when the path cannot be opened or the time cannot be set.
bool SetWriteTime(const std::wstring& path, int64_t offset) {
    HANDLE h = CreateFileW(LongPathName(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // A negative offset works too: it converts to unsigned and the sum wraps round to a time
    // before the base.
    const uint64_t t = kBaseTime + offset;
    // FILETIME takes the low 32 bits first, then the high ones; the first cast drops the upper
    // half on purpose.
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != FALSE;
    CloseHandle(h);
    return ok;
}

// A file with its content and a write time relative to the base time.
void MakeFile(const std::wstring& path, const std::string& bytes, int64_t offset = 0) {
    // The content goes first, since writing it would move the write time again. A failed ASSERT
    // leaves only this helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(WriteTestFile(path, bytes)) << WideToUtf8(path);
    ASSERT_TRUE(SetWriteTime(path, offset)) << WideToUtf8(path);
}

// The scan's records by "side:relative\name" (folders end in a backslash), in their real case.
struct TStoreIndex {
    // The keys compare by exact case, so Case.txt and CASE.TXT in one folder are two entries.
    std::map<std::wstring, uint32_t> Files;
    std::map<std::wstring, uint32_t> Dirs;
};

// Builds keys such as "1:Sub\a.txt" for a.txt in Sub on the right, and "0:" for the left root.
// Records with the same key overwrite each other, so the index fits one folder pair only; with two
// pairs both left roots would be "0:".
TStoreIndex IndexOf(const TScanData& s) {
    TStoreIndex ix;
    // A root has a negative Parent and gets an empty prefix. Other folders get their name and a
    // closing backslash, so a file name can be appended directly.
    auto rel = [&](uint32_t d) { return s.lstDir[d].Parent < 0 ? std::wstring() : s.GetDirName(d) + L"\\"; };
    for (uint32_t d = 0; d < s.lstDir.Count(); ++d)
        ix.Dirs[std::to_wstring(s.lstDir[d].Side) + L":" + rel(d)] = d;
    for (uint32_t f = 0; f < s.lstFile.Count(); ++f) {
        const TCmpFileItem& r = s.lstFile[f];
        ix.Files[std::to_wstring(r.Side) + L":" + rel(static_cast<uint32_t>(r.DirIndex)) + s.GetFileName(f)] = f;
    }
    return ix;
}

// Gives each test two empty trees, a scan set without pairs and a controller of its own. A test
// makes its files, calls AddPair and then either Scan, which runs a job to its end, or
// Run.StartScan directly when it has to step in while the job runs.
class ScanJob : public ::testing::Test {
protected:
    void SetUp() override {
        // Both roots end in a backslash, so the tests append relative names without a separator.
        Left = Dir / L"L\\";
        Right = Dir / L"R\\";
        CreateDirectoryW(Left.c_str(), nullptr);
        CreateDirectoryW(Right.c_str(), nullptr);
    }
    void TearDown() override {
        // Jobs that a failed test left running are stopped here, while the recorder's window and
        // the faulty file system still exist; only then is the default layer put back.
        Run.StopAll();
        Run.FileSystem = &DefaultFileSystem();
    }

    // The jobs started from here on list and read through the faulty layer.
    TFaultyFileSystem& Faulty() {
        Run.FileSystem = &FS;
        return FS;
    }

    void AddPair(bool subfolders = true) { Set.Pairs.AddPair(Left, Right, subfolders ? 1 : 0); }

    // Starts a scan and handles messages until its end message; the slots are then emptied as
    // the main window does.
    void Scan(int mode = ScanModeCompare) {
        // Each mode other than ScanModeCompare reports through the refresh message, so an odd mode
        // value has to wait for that one.
        const UINT msg = mode == ScanModeCompare ? WM_ZANT_SCAN : WM_ZANT_REFRESH;
        // The recorder keeps the messages of earlier scans. Counting the end messages before the
        // start and waiting for one more keeps a second scan in the same test from taking the
        // first one's end for its own.
        const size_t before = Recorder.CountOf(msg, SCAN_FINISHED);
        ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), mode));
        ASSERT_TRUE(PumpUntil([&] { return Recorder.CountOf(msg, SCAN_FINISHED) > before; }));
        // The end message alone does not free the slot; the controller stays busy until this call.
        Run.ScanFinished();
        EXPECT_FALSE(Run.IsBusy());
    }

    // Fetch this anew after each scan: a successful refresh puts another store in place, and a
    // reference taken earlier then points to the old one.
    TScanData& Store() { return *Run.ScanData; }

    // Starts a compare of three folders D0 to D2 on the left and has it held in a pause after the
    // listing of the left root, before any of the three is listed.
    void StartPausedScan() {
        for (int i = 0; i < 3; ++i) MakeFile(Left + L"D" + std::to_wstring(i) + L"\\a.txt", "x");
        AddPair();
        // Holding the listing of the left root gives a fixed point at which the pause can be asked
        // for. Without it the worker could be through all three folders before PauseScan is
        // called.
        Faulty().Hold(Left);
        ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
        ASSERT_TRUE(PumpUntil([&] { return FS.HeldReached(); }));
        // The pause is requested before the release, so the worker finds it as soon as the root is
        // listed. The other way round the two would race.
        Run.PauseScan();
        FS.Release();
        // PauseScan only asks for the pause; the event tells that the worker has really stopped.
        // The wait handles messages meanwhile, so a message sent by the worker cannot block it.
        ASSERT_EQ(WaitPumping(Run.ScanSlot.Control->HeldEvent(), 10000), WAIT_OBJECT_0);
    }
    // Gives 0 while none of D0 to D2 has been opened for listing, and 3 once each has been opened
    // once.
    uint32_t SubfoldersListed() const {
        uint32_t n = 0;
        for (int i = 0; i < 3; ++i) n += FS.FindFirstCount(Left + L"D" + std::to_wstring(i) + L"\\");
        return n;
    }

    // Members are destroyed in reverse order, so the recorder and the controller go first and the
    // temporary folder last, when no job uses its files any more.
    TTempDir Dir{L"scan"};
    std::wstring Left, Right;
    TScanSet Set;
    TFaultyFileSystem FS;  // outlives the jobs of Run
    TDoRun Run;
    TMessageRecorder Recorder;
};

// ---------------------------------------------------------------- the compare scan

TEST_F(ScanJob, ComparesTwoTreesWithEveryOutcome) {
    MakeFile(Left + L"same.txt", "abc");
    MakeFile(Right + L"same.txt", "abc");
    // Only the write time differs here, by one hour with equal content, so size and time flags can
    // be told apart. size.txt below is the opposite case: equal times, 3 bytes against 4.
    MakeFile(Left + L"newerLeft.txt", "abc", kHour);
    MakeFile(Right + L"newerLeft.txt", "abc");
    MakeFile(Left + L"newerRight.txt", "abc");
    MakeFile(Right + L"newerRight.txt", "abc", kHour);
    MakeFile(Left + L"size.txt", "abc");
    MakeFile(Right + L"size.txt", "abcd");
    MakeFile(Left + L"onlyLeft.txt", "x");
    MakeFile(Right + L"onlyRight.txt", "x");
    // An excluded folder at any depth; a file of the same name stays.
    MakeFile(Left + L"Sub\\Temp\\hidden.txt", "x");
    // The lower case name on the right shows that the pattern "Temp" matches without regard to
    // case.
    MakeFile(Right + L"Sub\\temp\\hidden.txt", "x");
    MakeFile(Left + L"Sub\\Temp.txt", "x");
    MakeFile(Right + L"Sub\\Temp.txt", "x");
    MakeFile(Left + L"LeftOnlyDir\\a.txt", "x");
    // A file below a path of more than 260 characters on both sides.
    std::wstring deep;
    // Eight names of 40 letters and a backslash each give 328 characters before the root is added.
    // Each single name stays well below the 255 characters a file system allows for one.
    for (int i = 0; i < 8; ++i) deep += std::wstring(40, static_cast<wchar_t>(L'a' + i)) + L"\\";
    ASSERT_GT((Left + deep).size(), 300u);
    MakeFile(Left + deep + L"deep.txt", "deep");
    MakeFile(Right + deep + L"deep.txt", "deep");
    // Two names that differ only in case on one side.
    MakeFile(Left + L"Case.txt", "1");
    // An ordinary Win32 create would open the existing Case.txt, as names there match without
    // regard to case by default, so the second file is made by another way. Its write time is not
    // set to the base time, and the checks below look only at its pairing.
    ASSERT_TRUE(HostWriteFile(Left, "CASE.TXT", "2"));
    MakeFile(Right + L"case.txt", "1");

    Set.AddExcludePattern(L"Temp");
    Set.CompileExcludePatterns();
    AddPair();
    Scan();

    TScanData& s = Store();
    EXPECT_EQ(s.Completed, 1);
    EXPECT_EQ(s.Aborted, 0);
    EXPECT_EQ(s.UnreadDirs, 0u);
    const TStoreIndex ix = IndexOf(s);
    // A missing key is recorded as a failure and answered with a zeroed record, so the remaining
    // cases are still checked and the end iterator is not dereferenced.
    auto file = [&](const std::wstring& key) -> const TCmpFileItem& {
        auto it = ix.Files.find(key);
        EXPECT_NE(it, ix.Files.end()) << WideToUtf8(key);
        static TCmpFileItem none{};
        return it == ix.Files.end() ? none : s.lstFile[it->second];
    };
    // Every bit in FlagsSet has to be present and every bit in FlagsClear absent; bits in neither
    // are left open. 0xFFFF in FlagsClear therefore demands that no flag at all is set, as for a
    // file on one side only.
    struct {
        const wchar_t* Key;
        uint16_t FlagsSet, FlagsClear;
        uint8_t Age;
    } cases[] = {
        {L"0:same.txt", cfPaired | cfSameSize | cfSameTime | cfSameAttr, 0, agSameTime},
        {L"1:same.txt", cfPaired | cfSameSize | cfSameTime, 0, agSameTime},
        {L"0:newerLeft.txt", cfPaired | cfSameSize, cfSameTime, agNewer},
        {L"1:newerLeft.txt", cfPaired | cfSameSize, cfSameTime, agOlder},
        {L"0:newerRight.txt", cfPaired, cfSameTime, agOlder},
        {L"1:newerRight.txt", cfPaired, cfSameTime, agNewer},
        {L"0:size.txt", cfPaired | cfSameTime, cfSameSize, agSameTime},
        {L"0:onlyLeft.txt", 0, 0xFFFF, agUnpaired},
        {L"1:onlyRight.txt", 0, 0xFFFF, agUnpaired},
        {L"0:Sub\\Temp.txt", cfPaired | cfSameSize | cfSameTime, 0, agSameTime},
        {L"0:LeftOnlyDir\\a.txt", 0, 0xFFFF, agUnpaired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Key));
        const TCmpFileItem& f = file(c.Key);
        EXPECT_EQ(f.Flags & c.FlagsSet, c.FlagsSet);
        EXPECT_EQ(f.Flags & c.FlagsClear, 0);
        EXPECT_EQ(f.Age, c.Age);
    }
    EXPECT_TRUE(file(L"0:" + deep + L"deep.txt").Flags & cfPaired);
    EXPECT_TRUE(file(L"1:" + deep + L"deep.txt").Flags & cfPaired);

    // The excluded folders are not listed at all.
    EXPECT_EQ(ix.Dirs.count(L"0:Sub\\Temp\\"), 0u);
    EXPECT_EQ(ix.Dirs.count(L"1:Sub\\temp\\"), 0u);
    EXPECT_EQ(ix.Files.count(L"0:Sub\\Temp\\hidden.txt"), 0u);
    EXPECT_EQ(s.lstDir[ix.Dirs.at(L"0:LeftOnlyDir\\")].Paired, 0);
    EXPECT_EQ(s.lstDir[ix.Dirs.at(L"0:Sub\\")].Paired, 1);

    // Of the two left names that differ only in case, exactly one pairs, and with the right file.
    const TCmpFileItem& a = file(L"0:Case.txt");
    const TCmpFileItem& b = file(L"0:CASE.TXT");
    // Each term is either 0 or cfPaired. The sum equals cfPaired when one of the two is paired, 0
    // when none is and twice the flag when both are. Which of them gets the partner is left open.
    EXPECT_EQ((a.Flags & cfPaired) + (b.Flags & cfPaired), cfPaired);
    EXPECT_TRUE(file(L"1:case.txt").Flags & cfPaired);

    // Progress first, the grid notice, then the end message with the scan mode.
    const std::vector<WPARAM> codes = Recorder.Codes(WM_ZANT_SCAN);
    // Stops the test on a shorter list, as front and back below must not be called on an empty
    // one.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), SCAN_PROGRESS);
    EXPECT_EQ(codes.back(), SCAN_FINISHED);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FILLGRID), 1u);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FAILED), 0u);
    EXPECT_EQ(Recorder.Messages().back().LParam, ScanModeCompare);
    EXPECT_EQ(ScanSafeProgress.Stage, ssDone);
    // The progress counts the two roots as folders too, so it has to agree with the number of
    // records in the store.
    EXPECT_EQ(ScanSafeProgress.DirsScanned, static_cast<int32_t>(s.lstDir.Count()));
    EXPECT_EQ(ScanSafeProgress.FilesFound, static_cast<int32_t>(s.lstFile.Count()));
}

// Each side is listed on a thread of its own, so the right tree is listed while a left folder is
// still held; the store still takes the sides one after the other, each breadth-first, and every
// folder, a followed link's among them, is listed once.
TEST_F(ScanJob, TheTwoSidesAreListedAtOnceAndTakenInTurnBreadthFirst) {
    for (const std::wstring& root : {Left, Right}) {
        MakeFile(root + L"A\\B\\C\\c.txt", "x");
        MakeFile(root + L"A\\a.txt", "x");
        MakeFile(root + L"D\\d.txt", "x");
        MakeFile(root + L"top.txt", "x");
    }
    MakeFile(Left + L"D\\Away\\e.txt", "x");
    // This folder lies beside both trees, so a link to it leads to neither an ancestor nor the
    // other side and is followed.
    const std::wstring elsewhere = Dir / L"Elsewhere\\";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    TFaultyFileSystem& fs = Faulty();
    fs.Link(Left + L"D\\Away\\", elsewhere);
    fs.Hold(Left + L"A\\");
    AddPair();
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
    // This is an EXPECT so that a failure still reaches the release below and the held worker can
    // end.
    EXPECT_TRUE(PumpUntil([&] { return fs.FindFirstCount(Right + L"A\\B\\C\\") == 1; }));
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();

    TScanData& s = Store();
    ASSERT_EQ(s.Completed, 1);
    const TStoreIndex ix = IndexOf(s);
    // Four files on each side make eight, and e.txt below the linked folder is the ninth. It is
    // found although Elsewhere is empty: the faulty layer only reports the link, while the listing
    // reads the real folder.
    EXPECT_EQ(ix.Files.size(), 9u);
    EXPECT_EQ(s.lstDir[ix.Dirs.at(L"0:D\\Away\\")].Linked, 1);
    for (const auto& [key, dir] : ix.Dirs) {
        SCOPED_TRACE(WideToUtf8(key));
        const TCmpDirItem& d = s.lstDir[dir];
        // Cutting the two characters of the side prefix leaves the relative path, so "0:A\B\"
        // becomes the left root plus "A\B\", and "0:" the root itself.
        EXPECT_EQ(fs.FindFirstCount((d.Side ? Right : Left) + key.substr(2)), 1u);
        // In the order listed: a folder after its parent, the left before the right, the
        // shallower before the deeper.
        if (d.Parent >= 0) {
            EXPECT_LT(s.lstDir[static_cast<uint32_t>(d.Parent)].OrigIndex, d.OrigIndex);
        }
        // Compares each folder with all those listed before it. Depth counts only within one side:
        // the left A\B\C comes before the right root although it is deeper, because the left side
        // is taken first.
        for (const auto& [otherKey, other] : ix.Dirs) {
            const TCmpDirItem& o = s.lstDir[other];
            if (o.OrigIndex >= d.OrigIndex) continue;
            EXPECT_LE(o.Side, d.Side) << WideToUtf8(otherKey);
            if (o.Side == d.Side) {
                EXPECT_LE(o.Depth, d.Depth) << WideToUtf8(otherKey);
            }
        }
    }
}

TEST_F(ScanJob, APairWithoutSubfoldersListsOnlyTheRoots) {
    MakeFile(Left + L"top.txt", "x");
    MakeFile(Left + L"Sub\\below.txt", "x");
    MakeFile(Right + L"Sub\\below.txt", "x");
    AddPair(false);
    Scan();
    const TStoreIndex ix = IndexOf(Store());
    // Sub gets no folder record either, not even an empty one: only the two roots are in the
    // store.
    EXPECT_EQ(Store().lstDir.Count(), 2u);
    EXPECT_EQ(ix.Files.size(), 1u);
    EXPECT_EQ(ix.Files.count(L"0:top.txt"), 1u);
}

// ---------------------------------------------------------------- folders that cannot be listed

// The program's own temporary files, left by a run that was killed, are no files of the trees: the
// scan passes them over and keeps the safe copies' for the next copy into their folder. Files of a
// person whose names only look like them are compared as ever.
TEST_F(ScanJob, TheProgramsOwnTemporaryFilesAreNoFilesOfTheTrees) {
    TBaseLog log(L"error");
    log.LogFolder = Right + L"logs\\";
    log.Open();
    // The name comes from a real log object, so the test follows whatever name the log gives its
    // temporary file. LogFolder ends in a backslash, so cutting its length leaves the bare name.
    const std::wstring logTemp = log.TempPath.substr(log.LogFolder.size());
    // The two safe copy names have to stay first: the checks below take them as own[0] and own[1],
    // the only ones the store is expected to keep.
    const std::vector<std::wstring> own = {
        SafeCopyTempName(0x2c, 1), SafeCopyTempName(0xffffffff, 0x1a2b), logTemp, logTemp + L" (2)",
        L"~$tempfileEmpty1f_2a.tmp", L"report.html.~zant3c.tmp", L"zant.ini.~3c_1.tmp",
    };
    // Each name misses the program's form in some part: ~tmp~_1.tmp has no digits before the
    // underscore, ~tmp~12_34.tmp.txt has a further ending, and ~$tempfileEmpty.tmp carries no
    // numbers at all.
    const std::vector<std::wstring> persons = {
        L"~tmp~notes.tmp",     L"~tmp~12_34.TMP", L"~tmp~12_34.tmp.txt", L"~tmp~_1.tmp",  L"~tmp~123456789_1.tmp",
        L"~$file_list_full.txt", L"~$Letter.docx", L"report.~zant.tmp", L"x.~zantq.tmp", L"a.~1_.tmp",
        L"~$tempfileEmpty.tmp", L"plain.tmp",
    };
    for (const std::wstring& n : own) {
        MakeFile(Right + n, "half written");
        MakeFile(Right + L"logs\\" + n, "half written");
    }
    for (const std::wstring& n : persons) MakeFile(Right + n, "a person's file");
    AddPair();
    Scan();

    std::vector<std::wstring> listed;
    // The map hands out its keys in sorted order, so only the expected list needs sorting before
    // the two are compared.
    for (const auto& [name, index] : IndexOf(Store()).Files) listed.push_back(name);
    std::vector<std::wstring> want;
    for (const std::wstring& n : persons) want.push_back(L"1:" + n);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listed, want);
    // TempFiles holds full paths. Two safe copy names in each of two folders give four entries;
    // their order is not part of the check, so both lists are sorted.
    std::vector<std::wstring> kept = Store().TempFiles, wantKept;
    for (const std::wstring& folder : {Right, Right + L"logs\\"})
        for (const std::wstring& n : {own[0], own[1]}) wantKept.push_back(folder + n);
    std::sort(kept.begin(), kept.end());
    std::sort(wantKept.begin(), wantKept.end());
    EXPECT_EQ(kept, wantKept);
    // A refresh finds them as the compare does, and forgets those that are gone.
    DeleteFileW((Right + own[0]).c_str());
    DeleteFileW((Right + L"logs\\" + own[0]).c_str());
    DeleteFileW((Right + L"logs\\" + own[1]).c_str());
    Scan(ScanModeRefresh);
    // Three of the four kept files were deleted, so just the second name in the right root
    // remains. The refresh gathers the list afresh instead of adding to the old one.
    EXPECT_EQ(Store().TempFiles, std::vector<std::wstring>{Right + own[1]});
    EXPECT_EQ(Store().lstFile.Count(), persons.size());
}

TEST_F(ScanJob, AFolderThatCannotBeListedIsMarkedUnreadNotEmpty) {
    MakeFile(Left + L"Locked\\a.txt", "x");
    MakeFile(Right + L"Locked\\a.txt", "x");
    MakeFile(Left + L"Broken\\1.txt", "x");
    MakeFile(Left + L"Broken\\2.txt", "x");
    MakeFile(Left + L"Broken\\3.txt", "x");
    MakeFile(Right + L"Broken\\1.txt", "x");
    MakeFile(Right + L"fine.txt", "x");
    TFaultyFileSystem& fs = Faulty();
    fs.Fail(TFsCall::FindFirst, Left + L"Locked\\", ERROR_ACCESS_DENIED);
    // A listing that breaks off part way is no more complete than one that never started.
    fs.Fail(TFsCall::FindNext, Left + L"Broken\\", ERROR_NETNAME_DELETED, -1, 2);
    TTempDir logs(L"log");
    // Sends the error log to a folder of this test, so that the text found there can only come
    // from this scan.
    SetCrashLogPath(L"scan.log", logs.Path(), L"");
    AddPair();
    Scan();
    std::string log;
    // The log has to be read before the path is changed again, because CrashLogPath would then no
    // longer name this file.
    ReadTestFile(CrashLogPath(), log);
    SetCrashLogPath(L"scan.log", L"", L"");

    TScanData& s = Store();
    const TStoreIndex ix = IndexOf(s);
    // Each is logged with its path and the reason.
    EXPECT_NE(log.find(WideToAnsi(Left + L"Locked\\") + " could not be listed (5)"), std::string::npos) << log;
    // The number in brackets is the Windows error code given to the faulty layer: 5 for
    // ERROR_ACCESS_DENIED, 64 for ERROR_NETNAME_DELETED.
    EXPECT_NE(log.find(WideToAnsi(Left + L"Broken\\") + " could not be listed (64)"), std::string::npos) << log;
    EXPECT_EQ(s.UnreadDirs, 2u);
    EXPECT_EQ(ScanSafeProgress.UnreadDirs, 2);
    // Folders that cannot be listed do not make the scan fail; it completes, and the marks and the
    // count carry the news.
    EXPECT_EQ(s.Completed, 1);
    // The mark belongs to one folder on one side. The same folder on the right stays unmarked, and
    // so does the left root, whose own listing went well.
    struct {
        const wchar_t* Key;
        uint8_t Unread;
    } cases[] = {{L"0:Locked\\", 1}, {L"1:Locked\\", 0}, {L"0:Broken\\", 1}, {L"1:Broken\\", 0}, {L"0:", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Key));
        ASSERT_EQ(ix.Dirs.count(c.Key), 1u);
        EXPECT_EQ(s.lstDir[ix.Dirs.at(c.Key)].Unread, c.Unread);
    }
    EXPECT_EQ(ix.Files.count(L"0:Locked\\a.txt"), 0u);
    EXPECT_EQ(ix.Files.count(L"1:Locked\\a.txt"), 1u);
}

TEST_F(ScanJob, AnUnreadableRootGivesOneRootRecordAndNoError) {
    MakeFile(Right + L"a.txt", "x");
    TFaultyFileSystem& fs = Faulty();
    fs.Fail(TFsCall::FindFirst, Left, ERROR_ACCESS_DENIED);
    AddPair();
    Scan();
    const TStoreIndex ix = IndexOf(Store());
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FAILED), 0u);
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:")].FileCount, 0);
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:")].Unread, 1);
    // No flags at all means the right file has no partner. It is still recorded, as the failure on
    // the left does not touch the right listing.
    EXPECT_EQ(Store().lstFile[ix.Files.at(L"1:a.txt")].Flags, 0);
}

TEST_F(ScanJob, ALinkToAnAncestorIsNotEntered) {
    MakeFile(Left + L"Sub\\a.txt", "x");
    MakeFile(Left + L"Sub\\Loop\\b.txt", "x");
    MakeFile(Left + L"Sub\\Away\\c.txt", "x");
    MakeFile(Left + L"Sub\\Into\\d.txt", "x");
    MakeFile(Right + L"Sub\\a.txt", "x");
    const std::wstring elsewhere = Dir / L"Elsewhere\\";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    TFaultyFileSystem& fs = Faulty();
    // The target is the root above the link, so entering it would lead back to Sub\Loop without
    // end.
    fs.Link(Left + L"Sub\\Loop\\", Left);
    // A link into the other tree is not entered either; one elsewhere is followed like a folder.
    fs.Link(Left + L"Sub\\Into\\", Right + L"Sub\\");
    fs.Link(Left + L"Sub\\Away\\", elsewhere);
    AddPair();
    Scan();
    const TStoreIndex ix = IndexOf(Store());
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:Sub\\Loop\\")].Unread, 1);
    // The link is recognised before it is opened: not a single listing call goes to it.
    EXPECT_EQ(fs.FindFirstCount(Left + L"Sub\\Loop\\"), 0u);
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:Sub\\Into\\")].Unread, 1);
    EXPECT_EQ(ix.Files.count(L"0:Sub\\Into\\d.txt"), 0u);
    EXPECT_EQ(ix.Files.count(L"0:Sub\\Away\\c.txt"), 1u);
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:Sub\\Away\\")].Linked, 1);
    // The two are Loop and Into. Away is marked as linked but was listed, so it does not count.
    EXPECT_EQ(Store().UnreadDirs, 2u);
}

TEST_F(ScanJob, AFolderWithNoEntryAtAllIsUnreadUnlessItIsADriveRoot) {
    MakeFile(Left + L"Gone\\a.txt", "x");
    MakeFile(Right + L"Gone\\a.txt", "x");
    MakeFile(Right + L"Gone\\b.txt", "x");
    TFaultyFileSystem& fs = Faulty();
    // Vanished since its parent was listed: the listing finds not even "." and "..".
    fs.Fail(TFsCall::FindFirst, Left + L"Gone\\", ERROR_FILE_NOT_FOUND);
    AddPair();
    Scan();
    const TStoreIndex ix = IndexOf(Store());
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"0:Gone\\")].Unread, 1);
    EXPECT_EQ(Store().lstDir[ix.Dirs.at(L"1:Gone\\")].Unread, 0);
    EXPECT_EQ(Store().UnreadDirs, 1u);
    // So a mirror from the left deletes nothing on the right there.
    ASSERT_EQ(TRowsCall{}.Run(Store()), 0u);
    ASSERT_EQ(Store().BuildSyncList(false, false, TSyncRules::FromContainer(1 | 1 << 3 | 1 << 6 | 1 << 15 | 2 << 18),
                                    false),
              0u);
    EXPECT_EQ(Store().lstOperation.Count(), 0u);
    // The two files that exist only on the right, a.txt and b.txt, would be deleted by a mirror if
    // the left folder counted as empty. They are held back instead, and the operation list stays
    // empty.
    EXPECT_EQ(Store().PlanTotals.HeldBackCount, 2);
}

// ---------------------------------------------------------------- failure, abort, pause

TEST_F(ScanJob, AMemoryFailureEndsTheScanAsFailedWithACleanStore) {
    for (int i = 0; i < 50; ++i) MakeFile(Left + L"f" + std::to_wstring(i) + L".txt", "x");
    AddPair();
    // The failed call has to be inside the scan: the block limit is set once the scan runs.
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left);
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    // The limit is shared by every block in the process, so it is set only while the worker is
    // held in its listing. Set earlier, it could hit the start of the scan instead.
    TGrowBlock::SetSizeLimit(64 * 1024);
    fs.Release();
    const bool ended = Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED);
    // The limit is lifted before the assertion on the wait. A fatal failure would otherwise leave
    // the test with the limit still in force for the tests after it.
    TGrowBlock::SetSizeLimit(0);
    ASSERT_TRUE(ended);
    Run.ScanFinished();

    ASSERT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FAILED), 1u);
    for (const TRecordedMessage& m : Recorder.Messages())
        if (m.Code == SCAN_FAILED) {
            EXPECT_TRUE(m.Sent);
            EXPECT_EQ(m.LParam, ERROR_NOT_ENOUGH_MEMORY);
        }
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FILLGRID), 0u);
    EXPECT_EQ(Store().Completed, 0);
    // The folders and files gathered before the failure are dropped too, so the main window cannot
    // show half a comparison.
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_EQ(Store().lstFile.Count(), 0u);
}

TEST_F(ScanJob, AbortDuringTheListingEndsAborted) {
    for (int i = 0; i < 5; ++i) MakeFile(Left + L"D" + std::to_wstring(i) + L"\\a.txt", "x");
    MakeFile(Right + L"a.txt", "x");
    AddPair();
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left);
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
    // Only one scan can run at a time: the second start is refused, and the running job keeps the
    // slot.
    EXPECT_FALSE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    EXPECT_TRUE(Run.IsBusy());
    // Abort is asked for while the worker is held, then the hold is released. The worker so finds
    // the request directly after the root, before it opens D0.
    Run.AbortScan();
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();

    EXPECT_EQ(Store().Aborted, 1);
    EXPECT_EQ(Store().Completed, 0);
    EXPECT_EQ(ScanSafeProgress.Stage, ssAborted);
    // Stopped after the folder it was listing.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fs.FindFirstCount(Left + L"D" + std::to_wstring(i) + L"\\"), 0u);
    // The right side is listed at once with the left, and only once.
    EXPECT_LE(fs.FindFirstCount(Right), 1u);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FILLGRID), 0u);
    // An aborted scan still posts its end message with the scan mode, so the window can clear up
    // in the same way as after a full one.
    EXPECT_EQ(Recorder.Messages().back().LParam, ScanModeCompare);
    // The job is over: the controls do nothing now.
    Run.PauseScan();
    Run.AbortScan();
    EXPECT_FALSE(Run.IsBusy());
}

TEST_F(ScanJob, PauseHoldsTheScanUntilResumed) {
    // The ASSERTs inside the helper leave only the helper. This wrapper ends the test as well, so
    // it does not go on with a scan that is not paused.
    ASSERT_NO_FATAL_FAILURE(StartPausedScan());
    // Paused after the folder it was listing: no further folder is reached.
    EXPECT_EQ(SubfoldersListed(), 0u);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_FINISHED), 0u);
    Run.ResumeScan();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();
    EXPECT_EQ(Store().Completed, 1);
    EXPECT_EQ(Store().lstFile.Count(), 3u);
}

TEST_F(ScanJob, FinishedBeforeTheEndDoesNotFreeTheSlot) {
    MakeFile(Left + L"a.txt", "x");
    AddPair();
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left);
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    // The worker cannot have ended yet, as its listing is held. The call must then change nothing,
    // or a second scan could start beside the running one.
    Run.ScanFinished();
    EXPECT_TRUE(Run.IsBusy());
    EXPECT_FALSE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();
    EXPECT_FALSE(Run.IsBusy());
}

// ---------------------------------------------------------------- stopping every job

TEST_F(ScanJob, StopAllEndsAPausedJob) {
    ASSERT_NO_FATAL_FAILURE(StartPausedScan());
    // An empty list means that every job ended in time. The worker sits in its pause here, so the
    // stop has to wake it too.
    EXPECT_EQ(Run.StopAll(), std::vector<std::wstring>{});
    ASSERT_TRUE(Run.ScanSlot.Set());  // until the main window has handled the end message
    // The worker has ended while its slot is still taken: the two are separate states, and
    // ScanFinished below clears the second.
    EXPECT_TRUE(Run.ScanSlot.State->Ended());
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();
    EXPECT_FALSE(Run.IsBusy());
    EXPECT_EQ(Store().Aborted, 1);
    EXPECT_EQ(SubfoldersListed(), 0u);
}

TEST_F(ScanJob, StopAllGivesUpOnAJobThatDoesNotEndAndNamesIt) {
    MakeFile(Left + L"a.txt", "x");
    AddPair();
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left);  // the worker waits here whatever it is asked
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
    TTempDir logs(L"log");
    SetCrashLogPath(L"stop.log", logs.Path(), L"");
    // The worker is stuck inside a file system call and cannot look at the stop request, so the
    // wait runs out after 200 ms and the job's name is returned.
    const std::vector<std::wstring> stuck = Run.StopAll(200);
    std::string log;
    ReadTestFile(CrashLogPath(), log);
    SetCrashLogPath(L"stop.log", L"", L"");
    EXPECT_EQ(stuck, std::vector<std::wstring>{L"TScanDirThread"});
    EXPECT_NE(log.find("TScanDirThread: did not end within 200 ms"), std::string::npos) << log;
    // The job keeps its slot after the time limit, because its thread still runs and uses the data
    // of the scan.
    EXPECT_TRUE(Run.ScanSlot.Running());
    EXPECT_TRUE(Run.IsBusy());

    // Once it can go on it sees the stop.
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_SCAN, SCAN_FINISHED));
    Run.ScanFinished();
    EXPECT_FALSE(Run.IsBusy());
    // The stop request outlives the wait that gave up: the scan ends as aborted, not completed.
    EXPECT_EQ(Store().Aborted, 1);
}

// A job whose end message cannot be posted ends all the same for the controller: its slot
// empties, and the next job of its kind starts.
TEST_F(ScanJob, AnEndMessageThatCannotBePostedStillFreesTheSlot) {
    MakeFile(Left + L"a.txt", "x");
    AddPair();
    // The first pass destroys the window while the job runs, the second starts the job without any
    // window. In both no end message can arrive, so nothing here calls ScanFinished for the held
    // job.
    for (const bool noWindow : {false, true}) {
        SCOPED_TRACE(noWindow ? "no window" : "the window gone");
        TFaultyFileSystem& fs = Faulty();
        fs.Hold(Left);
        auto gone = std::make_unique<TMessageRecorder>();
        ASSERT_TRUE(Run.StartScan(Set, noWindow ? NoWindow : gone->Handle(), ScanModeCompare));
        ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
        // The window goes while the worker is held, so it is certainly gone before the end message
        // is due.
        gone.reset();
        // The test keeps its own share of the state, since the slot may let go of its share as
        // soon as the job has ended.
        const std::shared_ptr<TJobState> state = Run.ScanSlot.State;
        fs.Release();
        ASSERT_EQ(WaitPumping(state->EndedEvent(), 10000), WAIT_OBJECT_0);
        // Messages are still handled while waiting, and the slot has to become free without a call
        // from the test.
        EXPECT_TRUE(PumpUntil([&] { return !Run.IsBusy(); }, 10000));
        EXPECT_FALSE(Run.ScanSlot.Set());
        Run.FileSystem = &DefaultFileSystem();
        Scan();
        EXPECT_EQ(Store().Completed, 1);
    }
}

// ---------------------------------------------------------------- refresh

TEST_F(ScanJob, RefreshReportsThroughItsOwnMessageAndReplacesTheStore) {
    MakeFile(Left + L"a.txt", "x");
    MakeFile(Right + L"a.txt", "x");
    AddPair();
    Scan();
    const TScanData* before = Run.ScanData.get();
    MakeFile(Left + L"new.txt", "x");
    Scan(7);  // any mode but 1 refreshes

    // The old store may be gone by now, so the earlier pointer is only compared and must not be
    // followed.
    EXPECT_NE(Run.ScanData.get(), before);
    EXPECT_EQ(IndexOf(Store()).Files.count(L"0:new.txt"), 1u);
    EXPECT_EQ(Store().Completed, 1);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_REFRESH, SCAN_FILLGRID), 0u);
    EXPECT_EQ(Recorder.Messages().back().Msg, static_cast<UINT>(WM_ZANT_REFRESH));
    // The mode passed in was 7, yet the message carries ScanModeRefresh: the value is brought to
    // one of the known modes on the way.
    EXPECT_EQ(Recorder.Messages().back().LParam, ScanModeRefresh);
    EXPECT_EQ(ScanSafeProgress.RefreshTexts[3], L"Show updates: ... completed");
}

TEST_F(ScanJob, ARefreshKeepsTheMarksOfFilesThatAreStillThere) {
    MakeFile(Left + L"Sub\\newer.txt", "x", kHour);
    MakeFile(Right + L"Sub\\newer.txt", "x");
    MakeFile(Left + L"single.txt", "x");
    MakeFile(Left + L"gone.txt", "x");
    AddPair();
    Scan();
    ASSERT_EQ(TRowsCall{}.Run(Store()), 0u);
    const int32_t newer = RowOf(Store(), L"newer.txt"), single = RowOf(Store(), L"single.txt");
    // RowOf gives -1 for a name it cannot find, so this also guards the mark calls below against a
    // missing row.
    ASSERT_GT(newer, 0);
    ASSERT_GT(single, 0);
    ASSERT_EQ(Store().GetRowMark(newer), mkLeftToRight);
    Store().CycleRowMark(newer);  // left to right, then right to left
    // A file with no partner goes from left to right straight to none, while the paired file above
    // goes to right to left first.
    Store().CycleRowMark(single);  // none
    Store().SetRowSelected(single, true);
    ASSERT_EQ(Store().GetRowMark(newer), mkRightToLeft);
    ASSERT_EQ(Store().GetRowMark(single), mkNone);

    DeleteFileW((Left + L"gone.txt").c_str());
    MakeFile(Left + L"added.txt", "x");
    Scan(ScanModeRefresh);
    // The refreshed store has no rows until they are built, and added or deleted files can shift
    // them. The rows are therefore looked up by name again instead of reusing the old numbers.
    ASSERT_EQ(TRowsCall{}.Run(Store()), 0u);
    TScanData& s = Store();
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"newer.txt")), mkRightToLeft);
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"single.txt")), mkNone);
    EXPECT_TRUE(s.GetRowSelected(RowOf(s, L"single.txt")));
    // A file that was not there before has no mark to keep and gets the default one, left to right
    // for a file only on the left.
    EXPECT_EQ(s.GetRowMark(RowOf(s, L"added.txt")), mkLeftToRight);
    EXPECT_EQ(RowOf(s, L"gone.txt"), -1);
}

TEST_F(ScanJob, ASlowRefreshPostsItsNoticeOnce) {
    for (int i = 0; i < 4; ++i) MakeFile(Left + L"D" + std::to_wstring(i) + L"\\a.txt", "x");
    AddPair();
    Scan();
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left + L"D1\\");
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeRefresh));
    ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
    // The condition is never true, so this just handles messages for 150 ms, long enough for the
    // held refresh to count as slow. The result of the wait is of no interest.
    PumpUntil([] { return false; }, 150);
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_REFRESH, SCAN_FINISHED));
    Run.ScanFinished();
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_REFRESH, SCAN_NOTICE), 1u);
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_SCAN, SCAN_NOTICE), 0u);
    const std::vector<WPARAM> codes = Recorder.Codes(WM_ZANT_REFRESH);
    // Compares the positions of the first notice and the first end message. A code that is missing
    // gets the position past the end, so an absent notice fails here as well.
    EXPECT_LT(std::find(codes.begin(), codes.end(), SCAN_NOTICE) - codes.begin(),
              std::find(codes.begin(), codes.end(), SCAN_FINISHED) - codes.begin());
}

TEST_F(ScanJob, AFailedRefreshLeavesTheOldStore) {
    MakeFile(Left + L"a.txt", "x");
    AddPair();
    Scan();
    const TScanData* before = Run.ScanData.get();
    TFaultyFileSystem& fs = Faulty();
    fs.Hold(Left);
    ASSERT_TRUE(Run.StartScan(Set, Recorder.Handle(), ScanModeRefresh));
    // The limit is set only once the refresh has started and is lifted again before the first
    // assertion that could leave the test, as it holds for the whole process.
    TGrowBlock::SetSizeLimit(64 * 1024);
    for (int i = 0; i < 50; ++i) MakeFile(Left + L"f" + std::to_wstring(i) + L".txt", "x");
    fs.Release();
    const bool ended = Recorder.WaitFor(WM_ZANT_REFRESH, SCAN_FINISHED);
    TGrowBlock::SetSizeLimit(0);
    ASSERT_TRUE(ended);
    Run.ScanFinished();
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_REFRESH, SCAN_FAILED), 1u);
    // The very same store is still in place with its single file, so the main window can go on
    // showing the earlier result.
    EXPECT_EQ(Run.ScanData.get(), before);
    EXPECT_EQ(Store().lstFile.Count(), 1u);
}

// ---------------------------------------------------------------- content comparison

class ContentJob : public ScanJob {
protected:
    void SetUp() override {
        // This override replaces the one of the base class, so the folders have to be made by an
        // explicit call.
        ScanJob::SetUp();
        Big.assign(3 << 20, '\0');
        // Fills 3 MiB with a pattern that changes from one 4 KiB stretch to the next: byte 0 is 0,
        // byte 1 is 7 and byte 4096 is 1. A comparison that mixed up neighbouring stretches would
        // so report a difference.
        for (size_t i = 0; i < Big.size(); ++i) Big[i] = static_cast<char>(i * 7 + i / 4096);
    }
    // Gives the content verdict alone: equal, different, or 0 when there is none. An unknown key
    // gives 0xFFFF, which matches no expected value. The mask applies to the found record only, as
    // the conditional operator binds weaker than the & operator.
    uint16_t ContentOf(const std::wstring& key) {
        const TStoreIndex ix = IndexOf(Store());
        auto it = ix.Files.find(key);
        EXPECT_NE(it, ix.Files.end()) << WideToUtf8(key);
        return it == ix.Files.end() ? 0xFFFF : Store().lstFile[it->second].Flags & (cfContentEqual | cfContentDiffer);
    }
    std::string Big;
};

TEST_F(ContentJob, ReadsPairsOfEqualSizeInsideTheScan) {
    std::string first = Big, last = Big;
    // Flipping one bit in the first and in the last byte keeps the size the same, so the
    // difference shows only if the files are read from their very start to their very end.
    first.front() ^= 1;
    last.back() ^= 1;
    MakeFile(Left + L"equal.bin", Big);
    MakeFile(Right + L"equal.bin", Big);
    MakeFile(Left + L"first.bin", Big);
    MakeFile(Right + L"first.bin", first);
    MakeFile(Left + L"last.bin", Big);
    MakeFile(Right + L"last.bin", last);
    MakeFile(Left + L"empty.bin", "");
    MakeFile(Right + L"empty.bin", "");
    MakeFile(Left + L"sizes.bin", "abc");
    MakeFile(Right + L"sizes.bin", "abcd");
    MakeFile(Left + L"locked.bin", "abc");
    MakeFile(Right + L"locked.bin", "abc");
    MakeFile(Left + L"single.bin", "abc");
    // Two left names differing only in case: the pair is read by its real names.
    MakeFile(Left + L"Sub\\a.bin", "one");
    ASSERT_TRUE(HostWriteFile(Left + L"Sub\\", "A.BIN", "two"));
    MakeFile(Right + L"Sub\\a.bin", "one");
    TFaultyFileSystem& fs = Faulty();
    // Opening this file would fail and leave no verdict. The expected "different" can so come only
    // from the unequal sizes, without the file being read.
    fs.Fail(TFsCall::Open, Right + L"sizes.bin", ERROR_ACCESS_DENIED);
    // Locked by another program for the length of the scan.
    HANDLE lock = CreateFileW((Right + L"locked.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Set.CompareContent = 1;
    AddPair();
    Scan();
    // The lock is held until the scan has ended, as the content is read inside it.
    CloseHandle(lock);

    struct {
        const wchar_t* Key;
        uint16_t Content;
    } cases[] = {
        {L"0:equal.bin", cfContentEqual}, {L"1:equal.bin", cfContentEqual}, {L"0:first.bin", cfContentDiffer},
        {L"0:last.bin", cfContentDiffer}, {L"0:empty.bin", cfContentEqual}, {L"0:sizes.bin", cfContentDiffer},
        {L"0:locked.bin", 0},             {L"1:locked.bin", 0},             {L"0:single.bin", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Key));
        EXPECT_EQ(ContentOf(c.Key), c.Content);
    }
    const TStoreIndex ix = IndexOf(Store());
    // Either left name may get the partner, so the expected verdict depends on it: a.bin holds
    // "one" like the right file, A.BIN holds "two". Both are three bytes long, so the pair is read
    // in either case.
    const bool lowerPaired = Store().lstFile[ix.Files.at(L"0:Sub\\a.bin")].Flags & cfPaired;
    EXPECT_EQ(ContentOf(L"1:Sub\\a.bin"), lowerPaired ? cfContentEqual : cfContentDiffer);

    // The content worker's start comes before the grid notice.
    const std::vector<WPARAM> codes = Recorder.Codes(WM_ZANT_SCAN);
    auto at = [&](WPARAM c) { return std::find(codes.begin(), codes.end(), c) - codes.begin(); };
    EXPECT_LT(at(SCAN_CONTENTSTARTED), at(SCAN_FILLGRID));
    // Inside a scan the content pass has no end message of its own; the end message of the scan
    // covers both.
    EXPECT_EQ(Recorder.CountOf(WM_ZANT_CONTENT, CONTENT_FINISHED), 0u);
    EXPECT_EQ(Store().Completed, 1);
    // The number agrees with the six pairs of equal size: equal, first, last, empty, locked and
    // the one in Sub. The pair of unequal size and the single file are not among them.
    EXPECT_EQ(ContentSafeProgress.Text, L"Content comparing for couple #6");
}

TEST_F(ContentJob, AReadFailureIsSentAndThePassGoesOn) {
    MakeFile(Left + L"bad.bin", Big);
    MakeFile(Right + L"bad.bin", Big);
    MakeFile(Left + L"good.bin", "abc");
    MakeFile(Right + L"good.bin", "abc");
    AddPair();
    Scan();
    TFaultyFileSystem& fs = Faulty();
    fs.Fail(TFsCall::Read, Left + L"bad.bin", ERROR_CRC, -1, 1);
    ASSERT_TRUE(Run.StartContent(Recorder.Handle()));
    // Scan and content pass exclude each other and themselves, since both work on the same store.
    EXPECT_FALSE(Run.StartContent(Recorder.Handle()));
    EXPECT_FALSE(Run.StartScan(Set, Recorder.Handle(), ScanModeCompare));
    EXPECT_TRUE(Run.IsBusy());
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_CONTENT, CONTENT_FINISHED));
    Run.ContentFinished();
    EXPECT_FALSE(Run.IsBusy());

    // The two files are equal, yet no verdict is given: a pair that could not be read to its end
    // must not count as equal.
    EXPECT_EQ(ContentOf(L"0:bad.bin"), 0);
    EXPECT_EQ(ContentOf(L"0:good.bin"), cfContentEqual);
    std::vector<TRecordedMessage> failures;
    for (const TRecordedMessage& m : Recorder.Messages())
        if (m.Msg == WM_ZANT_CONTENT && m.Code == CONTENT_FAILED) failures.push_back(m);
    // Has to stop the test on any other count, as the lines below take the first element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].Sent);
    EXPECT_EQ(failures[0].LParam, ERROR_CRC);
    EXPECT_EQ(Recorder.Codes(WM_ZANT_CONTENT).back(), CONTENT_FINISHED);
}

TEST_F(ContentJob, FilesChangedSinceTheScanOrFailingOnTheRightGiveNoFalseMatch) {
    const std::wstring names[] = {L"rightFails.bin", L"rightGrew.bin", L"leftGrew.bin", L"rightShrank.bin",
                                  L"equal.bin"};
    for (const std::wstring& n : names) {
        MakeFile(Left + n, Big);
        MakeFile(Right + n, Big);
    }
    AddPair();
    Scan();
    // The right file is read on a thread of its own, block by block: it fails or ends there.
    MakeFile(Right + L"rightGrew.bin", Big + "x");
    MakeFile(Left + L"leftGrew.bin", Big + "x");
    // MakeFile sets the same write time again, and the store still holds the equal sizes of the
    // scan. The change so shows only while the files are read.
    MakeFile(Right + L"rightShrank.bin", Big.substr(0, Big.size() / 2));
    TFaultyFileSystem& fs = Faulty();
    fs.Fail(TFsCall::Read, Right + L"rightFails.bin", ERROR_CRC, -1, 1);
    ASSERT_TRUE(Run.StartContent(Recorder.Handle()));
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_CONTENT, CONTENT_FINISHED));
    Run.ContentFinished();

    // A read error leaves the pair without a verdict, while a file that is longer or shorter than
    // its partner is a real difference. None of the changed files may come out as equal.
    struct {
        const wchar_t* Key;
        uint16_t Content;
    } cases[] = {{L"0:rightFails.bin", 0},
                 {L"0:rightGrew.bin", cfContentDiffer},
                 {L"0:leftGrew.bin", cfContentDiffer},
                 {L"0:rightShrank.bin", cfContentDiffer},
                 {L"0:equal.bin", cfContentEqual}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Key));
        EXPECT_EQ(ContentOf(c.Key), c.Content);
    }
    std::vector<LPARAM> failures;
    for (const TRecordedMessage& m : Recorder.Messages())
        if (m.Msg == WM_ZANT_CONTENT && m.Code == CONTENT_FAILED) failures.push_back(m.LParam);
    // Only the read error is reported. A file that ends early or late is a result of the
    // comparison, not a failure.
    EXPECT_EQ(failures, std::vector<LPARAM>{ERROR_CRC});
    EXPECT_EQ(Store().Aborted, 0);
}

TEST_F(ContentJob, AbortStopsThePassAndMarksTheStore) {
    for (int i = 0; i < 4; ++i) {
        MakeFile(Left + L"f" + std::to_wstring(i) + L".bin", Big);
        MakeFile(Right + L"f" + std::to_wstring(i) + L".bin", Big);
    }
    AddPair();
    Scan();
    TFaultyFileSystem& fs = Faulty();
    // Holding the second pair fixes the moment of the abort: f0.bin has its verdict by then, and
    // f2.bin and f3.bin have not been reached.
    fs.Hold(Left + L"f1.bin");
    ASSERT_TRUE(Run.StartContent(Recorder.Handle()));
    ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
    Run.AbortContent();
    fs.Release();
    ASSERT_TRUE(Recorder.WaitFor(WM_ZANT_CONTENT, CONTENT_FINISHED));
    Run.ContentFinished();
    EXPECT_EQ(Store().Aborted, 1);
    // Verdicts reached before the abort stay in the store. f1.bin is left out of the checks, as it
    // was being read when the abort came.
    EXPECT_EQ(ContentOf(L"0:f0.bin"), cfContentEqual);
    EXPECT_EQ(ContentOf(L"0:f2.bin"), 0);
    EXPECT_EQ(ContentOf(L"0:f3.bin"), 0);
}

}  // namespace
